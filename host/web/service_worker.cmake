# Writes the service worker (sw.js, from sw.js.in) and build.js from the
# files in SITE: the build's id is a hash of all of them, so a new build gets
# a new cache, and sw.js carries the SHA-256 of every file it caches, which
# it checks each download against. Run with cmake -DSITE=... -DIN=... -DOUT=... -P.
file(GLOB files RELATIVE ${SITE} ${SITE}/*)
list(FILTER files EXCLUDE REGEX "^(sw\\.js|build\\.js|.*\\.gz)$")
list(SORT files)
set(hashes "")
set(sizes "")
set(site_files "")
foreach(f ${files})
  if(IS_DIRECTORY ${SITE}/${f})
    continue()
  endif()
  list(APPEND site_files ${f})
  file(SHA256 ${SITE}/${f} h)
  string(APPEND hashes "${f} ${h}\n")
  file(SIZE ${SITE}/${f} size)
  if(sizes)
    string(APPEND sizes ", ")
  endif()
  string(APPEND sizes "\"${f}\": ${size}")
endforeach()
string(SHA256 id "${hashes}")
string(SUBSTRING ${id} 0 16 BUILD_ID)
file(WRITE ${SITE}/build.js
  "// Written by the build: its id and the sizes of its files.\n"
  "window.TOVIMO_BUILD = {id: \"${BUILD_ID}\", sizes: {${sizes}}};\n")
list(APPEND site_files build.js)
# What is cached, each with its hash: the page's own address ('./', which
# serves index.html) and every file.
file(SHA256 ${SITE}/index.html index_hash)
set(list "  './': '${index_hash}'")
foreach(f ${site_files})
  file(SHA256 ${SITE}/${f} h)
  string(APPEND list ",\n  '${f}': '${h}'")
endforeach()
set(FILE_HASHES ${list})
configure_file(${IN} ${OUT} @ONLY)
