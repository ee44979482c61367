# Writes the page folder's copyright file: the program's licence, then the
# licence of the font the page serves, as its Debian package states it.
# -DLICENSE=... -DFONT_COPYRIGHT=... -DOUTPUT=...
file(READ ${LICENSE} program_licence)
file(READ ${FONT_COPYRIGHT} font_licence)
file(WRITE ${OUTPUT}
  "The KEYLEXICONS page\n\n${program_licence}\n"
  "----------------------------------------------------------------------\n"
  "keylex-mono.woff, the page's font, is DejaVu Sans Mono from the Debian\n"
  "package fonts-dejavu-core, cut down to the glyphs the page shows; that\n"
  "package's copyright file follows.\n\n${font_licence}")
