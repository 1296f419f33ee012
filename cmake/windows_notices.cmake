# THIRD-PARTY-NOTICES.txt of the Windows downloads, made at build time:
#
#   cmake -DLICENSES=PREFIX/licenses -DOUT=FILE -P windows_notices.cmake
#
# The programs link every library statically. The licences of those built
# from source (scripts/build-windows-deps) are the licence files of the
# very sources built, in LICENSES/NAME/ beside the name of the source tree;
# those of Debian's own mingw packages are the packages' copyright files,
# with the version installed.

set(text "Third-party notices

wellenfloh.exe and wellenfloh-sim.exe have the following libraries built
into them. Their licences ask that they go with every copy of the
programs; here they are, each as its source or its Debian package gives it.
")

function(add_notice title)
  string(APPEND text "\n\n==== ${title} ====\n\n")
  foreach(file IN LISTS ARGN)
    file(READ ${file} content)
    string(APPEND text "${content}\n")
  endforeach()
  set(text "${text}" PARENT_SCOPE)
endfunction()

# A library built from a Debian source package.
function(add_built_notice title name)
  file(STRINGS ${LICENSES}/${name}/SOURCE source)
  file(GLOB licences ${LICENSES}/${name}/*)
  list(REMOVE_ITEM licences ${LICENSES}/${name}/SOURCE)
  if(NOT licences)
    message(FATAL_ERROR "no licence file of ${name} in ${LICENSES}")
  endif()
  add_notice("${title} (${source}, from Debian's source package)" ${licences})
  set(text "${text}" PARENT_SCOPE)
endfunction()

# A library of an installed Debian package.
function(add_package_notice title package)
  execute_process(COMMAND dpkg-query -W -f=\${Version} ${package}
    OUTPUT_VARIABLE version COMMAND_ERROR_IS_FATAL ANY)
  add_notice("${title} (Debian package ${package} ${version})" /usr/share/doc/${package}/copyright)
  set(text "${text}" PARENT_SCOPE)
endfunction()

add_built_notice("SDL2" libsdl2)
add_built_notice("libpng" libpng1.6)
add_package_notice("zlib" libz-mingw-w64-dev)
add_package_notice("The MinGW-w64 runtime and winpthreads" mingw-w64-x86-64-dev)
add_package_notice("libstdc++ and libgcc (GCC's runtime library exception)" g++-mingw-w64-x86-64-posix)
file(WRITE ${OUT} "${text}")
