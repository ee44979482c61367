# Makes the page's service worker from its template (cmake -P): FILES (names
# separated by commas) are the files it keeps, in FOLDER; the version is the
# SHA-256 of their names and contents (and of the page), cut to 16 digits.
string(REPLACE "," ";" files "${FILES}")
set(digests "")
foreach(name index.html ${files})
  file(SHA256 ${FOLDER}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 KEYLEX_WEB_VERSION)
list(JOIN files "', '" KEYLEX_WEB_FILES)
set(KEYLEX_WEB_FILES "'${KEYLEX_WEB_FILES}'")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
