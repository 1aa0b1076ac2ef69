# Install rules and package files.  An installed Kivlib is, under the prefix:
#   lib/libkivplatform_core.a, libkivplatform.a, libkiv_<folder>.a
#   include/kivlib/...               the headers, at their source-tree paths
#   share/kivlib/kivfonts.conf       the fonts configuration the text system loads
#   lib/cmake/Kivlib/                KivlibConfig.cmake, its version file and the
#                                    exported targets (Kivlib::kivlib and the rest)
#   lib/pkgconfig/kivlib.pc          the same for pkg-config users
include(CMakePackageConfigHelpers)

# ---- Libraries and headers ----

set(KIV_PACKAGE_LIBRARIES "")
foreach(folder IN LISTS KIV_FOLDERS)
    if(TARGET kiv_${folder})
        list(APPEND KIV_PACKAGE_LIBRARIES kiv_${folder})
    endif()
endforeach()
install(TARGETS kivplatform_core kivplatform ${KIV_PACKAGE_LIBRARIES} kivlib
        EXPORT KivlibTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

set(KIV_HEADER_GLOBS ${PROJECT_SOURCE_DIR}/platform/*.h)
foreach(folder IN LISTS KIV_FOLDERS)
    list(APPEND KIV_HEADER_GLOBS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
endforeach()
file(GLOB_RECURSE KIV_HEADERS CONFIGURE_DEPENDS ${KIV_HEADER_GLOBS})
foreach(header IN LISTS KIV_HEADERS)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
    get_filename_component(folder ${relative} DIRECTORY)
    install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kivlib/${folder})
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/fonts/kivfonts.conf DESTINATION ${CMAKE_INSTALL_DATADIR}/kivlib)

# ---- CMake package ----

set(KIV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kivlib)
install(EXPORT KivlibTargets NAMESPACE Kivlib:: DESTINATION ${KIV_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KivlibConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/KivlibConfig.cmake INSTALL_DESTINATION ${KIV_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KivlibConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KivlibConfig.cmake ${PROJECT_BINARY_DIR}/KivlibConfigVersion.cmake
        DESTINATION ${KIV_CMAKE_DIR})

# ---- pkg-config ----

# The file finds the prefix from its own place, so a prefix given only at
# install time (cmake --install --prefix) or moved later still works.  The
# package's libraries go in one link group: the cell model and the grid need
# each other.
set(KIV_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH KIV_PC_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" KIV_PC_PREFIX "${KIV_PC_PREFIX}")
file(RELATIVE_PATH KIV_PC_LIBDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH KIV_PC_INCLUDEDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
list(TRANSFORM KIV_PACKAGE_LIBRARIES PREPEND -l OUTPUT_VARIABLE KIV_PC_LIBS)
list(JOIN KIV_PC_LIBS " " KIV_PC_LIBS)
configure_file(${PROJECT_SOURCE_DIR}/cmake/kivlib.pc.in ${PROJECT_BINARY_DIR}/kivlib.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kivlib.pc DESTINATION ${KIV_PC_DIR})
