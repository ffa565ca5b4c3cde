# Writes the AppStream metainfo of the desktop application.
#   cmake -DTEMPLATE=metainfo.xml.in -DOUT=FILE -DVERSION=x.y.z -DDATE=YYYY-MM-DD
#         [-DSITE=https://server] -P metainfo.cmake
# AppStream takes a screenshot only from a web address, so the screenshot is
# named where the release is published (the update server's download/ folder,
# where the release archive tool puts it); without one the file has none.
set(KESTRUNE_VERSION "${VERSION}")
set(KESTRUNE_RELEASE_DATE "${DATE}")
set(KESTRUNE_METAINFO_SCREENSHOTS "")
if(SITE)
  string(REGEX REPLACE "/+$" "" site "${SITE}")
  set(KESTRUNE_METAINFO_SCREENSHOTS "  <screenshots>
    <screenshot type=\"default\">
      <caption>The tournament home screen</caption>
      <caption xml:lang=\"th\">หน้าหลักของรายการแข่งขัน</caption>
      <image>${site}/download/kestrune-screenshot.png</image>
    </screenshot>
  </screenshots>
")
endif()
configure_file("${TEMPLATE}" "${OUT}" @ONLY)
