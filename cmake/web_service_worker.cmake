# Writes the page's service worker (cmake -P): TEMPLATE with the site's
# files, SITE_FILES in SITE_DIR, and their digest as the version.
set(digests "")
foreach(file IN LISTS SITE_FILES)
  file(SHA256 ${SITE_DIR}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 WELLENFLOH_SITE_VERSION)
list(JOIN SITE_FILES " " WELLENFLOH_SITE_FILES)
configure_file(${TEMPLATE} ${SITE_DIR}/service-worker.js @ONLY)
