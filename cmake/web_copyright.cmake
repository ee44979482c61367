# Writes the page folder's copyright file: the program's licence, those of the
# word and pair costs (from the language model) and the offensive-word table
# compiled into it, then the licence of the font the page serves, as its
# Debian package states it.
# -DLICENSE=... -DWORD_COSTS=... -DOFFENSIVE=... -DOFFENSIVE_LICENSE=...
# -DFONT_COPYRIGHT=... -DOUTPUT=...
file(READ ${LICENSE} program_licence)
file(READ ${WORD_COSTS} word_costs_licence)
file(READ ${OFFENSIVE} offensive_copyright)
file(READ ${OFFENSIVE_LICENSE} offensive_licence)
file(READ ${FONT_COPYRIGHT} font_licence)
file(WRITE ${OUTPUT}
  "The KEYLEXICONS page\n\n${program_licence}\n"
  "----------------------------------------------------------------------\n"
  "keylexicons.wasm holds the tables of word and pair costs described here:\n\n"
  "${word_costs_licence}\n"
  "----------------------------------------------------------------------\n"
  "keylexicons.wasm holds the table of offensive words described here:\n\n"
  "${offensive_copyright}\n${offensive_licence}\n"
  "----------------------------------------------------------------------\n"
  "keylex-mono.woff, the page's font, is DejaVu Sans Mono from the Debian\n"
  "package fonts-dejavu-core, cut down to the glyphs the page shows; that\n"
  "package's copyright file follows.\n\n${font_licence}")
