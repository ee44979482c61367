# Writes the page folder's copyright file: the program's licence, then the
# licence of the font the page serves, as its Debian package states it.
# -DLICENSE=... -DFONT_COPYRIGHT=... -DOUTPUT=...
file(READ ${LICENSE} program_licence)
file(READ ${FONT_COPYRIGHT} font_licence)
file(WRITE ${OUTPUT}
  "The KEYLEXICONS page\n\n${program_licence}\n"
  "----------------------------------------------------------------------\n"
  "DejaVuSansMono.ttf, the page's font (DejaVu Sans Mono), from the Debian\n"
  "package fonts-dejavu-core, whose copyright file follows.\n\n${font_licence}")
