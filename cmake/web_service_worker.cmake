# Writes the page's service worker (cmake -P): TEMPLATE with the site's
# files, SITE_FILES in SITE_DIR, each file's SHA-256, which the worker checks
# every file it keeps against, and their digest as the version.
set(digests "")
set(digest_table "")
foreach(file IN LISTS SITE_FILES)
  file(SHA256 ${SITE_DIR}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  if(digest_table)
    string(APPEND digest_table ", ")
  endif()
  string(APPEND digest_table "\"${file}\": \"${digest}\"")
endforeach()
set(WELLENFLOH_SITE_DIGESTS "{ ${digest_table} }")
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 WELLENFLOH_SITE_VERSION)
configure_file(${TEMPLATE} ${SITE_DIR}/service-worker.js @ONLY)
