# `make package` (cpack) builds a Debian package of everything `cmake --install`
# puts under a prefix, installed under /usr.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestor)
set(CPACK_PACKAGE_VENDOR Brackenly)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
# kestor_<version>_<architecture>.deb, the name Debian tools expect.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

set(KESTOR_PACKAGE_MAINTAINER "Brackenly <packages@brackenly.com>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KESTOR_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary first, as the synopsis line.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "web photo album generator")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Kestor turns folders of photos into a static web photo album: index pages
of thumbnails and one page per photo with a scaled main image, its label,
comment and optional camera (EXIF) data, laid out by exchangeable templates
with styles.
.
Browse the disk, collect photos into an album project, pick a template,
style, sizes and output folder, generate, then open the album in the
browser, mail it zipped or upload it over FTP.
.
This package holds the desktop program Kestor and kestor-cli, which
generates, packs and uploads albums from the command line.")

# The libraries the programs link are found by dpkg-shlibdeps, the package's
# own two among them: they sit in a folder of the package (usr/lib/kestor,
# reached through the programs' $ORIGIN run path) that dpkg-shlibdeps is told
# about, since no other package provides them. It runs in the staging folder,
# so the folder is given relative to it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(REGEX REPLACE "^/" "" kestor_staged_prefix ${CPACK_PACKAGING_INSTALL_PREFIX})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${kestor_staged_prefix}/${KESTOR_PRIVATE_LIBDIR})
# What the programs use without linking it: the watermark's font (Liberation
# Sans stands in for Arial) and Qt's SVG icon engine, which draws every icon.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
if(KESTOR_BUILD_GUI)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libqt6svg6")
endif()
# Opening the album in the browser and mailing it go through xdg-utils;
# WMF pictures are read through ImageMagick's extra coders.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, libmagickcore-6.q16-6-extra")

# CPack has dpkg run ldconfig after installing and removing the package, as it
# does for any library under /usr/lib; ours are private and need none of it,
# and lintian says so (maintscript-calls-ldconfig). Harmless, so left be.

# Debian packages carry stripped programs and folders readable by all,
# whatever the build type and the umask of the one who builds.
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(CPack)
