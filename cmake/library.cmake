# The library's install and its Debian packages beside the tool's: libcircles1 (the shared
# library), libcircles-dev (the header, the static archive, the CMake package and the
# pkg-config file) and python3-circles (the module in Debian's Python path). Included before
# install.cmake, whose rules make the package circles and whose include(CPack) takes these.
if(NOT TARGET circles_shared)
  return()
endif()
include(CMakePackageConfigHelpers)
# Debian's multiarch directory under any prefix, where the package puts them too.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(LIBRARY_INSTALL_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
else()
  set(LIBRARY_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR})
endif()

install(TARGETS circles_shared EXPORT circles_targets LIBRARY DESTINATION ${LIBRARY_INSTALL_DIR}
        COMPONENT library NAMELINK_COMPONENT development)
install(TARGETS circles_static EXPORT circles_targets ARCHIVE DESTINATION ${LIBRARY_INSTALL_DIR}
        COMPONENT development)
install(FILES ${CMAKE_SOURCE_DIR}/include/circles/circles.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/circles
        COMPONENT development)
set(cmake_package_dir ${LIBRARY_INSTALL_DIR}/cmake/circles)
install(EXPORT circles_targets NAMESPACE circles:: FILE circlesTargets.cmake DESTINATION ${cmake_package_dir}
        COMPONENT development)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/circlesConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/package/circlesConfig.cmake INSTALL_DESTINATION ${cmake_package_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/circlesConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/circlesConfig.cmake ${CMAKE_BINARY_DIR}/package/circlesConfigVersion.cmake
        DESTINATION ${cmake_package_dir} COMPONENT development)
# Relocatable: the prefix is found from where the file lies.
file(RELATIVE_PATH PC_PREFIX_FROM_PC_DIR ${CMAKE_INSTALL_PREFIX}/${LIBRARY_INSTALL_DIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_SOURCE_DIR}/cmake/circles.pc.in ${CMAKE_BINARY_DIR}/package/circles.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/circles.pc DESTINATION ${LIBRARY_INSTALL_DIR}/pkgconfig
        COMPONENT development)

# Debian's path for modules of every python3 version: PREFIX/lib/python3/dist-packages.
set(PYTHON_INSTALL_DIR lib/python3/dist-packages CACHE STRING "where the Python package circles goes, in PREFIX")
set(library_components library development)
if(TARGET circles_python)
  install(TARGETS circles_python LIBRARY DESTINATION ${PYTHON_INSTALL_DIR}/circles COMPONENT python)
  install(FILES ${CMAKE_SOURCE_DIR}/python/circles/__init__.py ${CMAKE_SOURCE_DIR}/python/circles/__init__.pyi
                ${CMAKE_SOURCE_DIR}/python/circles/py.typed DESTINATION ${PYTHON_INSTALL_DIR}/circles COMPONENT python)
  list(APPEND library_components python)
endif()

# One package per component; the tool's keeps the name circles.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL circles ${library_components})
set(CPACK_DEBIAN_CIRCLES_PACKAGE_NAME circles)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libcircles${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libcircles-dev)
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-circles)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# ldconfig by Debian's trigger, not by the maintainer scripts CPack would write.
set(library_control)
foreach(name triggers postinst postrm)
  configure_file(${CMAKE_SOURCE_DIR}/package/libcircles.${name} ${CMAKE_BINARY_DIR}/package/library/${name} COPYONLY)
  list(APPEND library_control ${CMAKE_BINARY_DIR}/package/library/${name})
endforeach()
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${library_control})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${CPACK_DEBIAN_LIBRARY_PACKAGE_NAME} (= ${PROJECT_VERSION}), libgmp-dev")
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${CIRCLES_PYTHON_DEPENDS}")
# CPack puts the project's summary line above each of these.
string(CONCAT CPACK_COMPONENT_LIBRARY_DESCRIPTION
  "The shared library libcircles: the exact smallest enclosing circle of\n"
  "integer, double or decimal points, the exact verdict on any given circle\n"
  "as circles check gives it, the convex hull, and the four methods of the\n"
  "circles programs run in process.")
string(CONCAT CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "The development files of libcircles: the header circles/circles.h, the\n"
  "static library, the CMake package (find_package(circles CONFIG), target\n"
  "circles::circles) and the pkg-config file.")
string(CONCAT CPACK_COMPONENT_PYTHON_DESCRIPTION
  "The Python 3 module circles: smallest_circle, check, convex_hull and\n"
  "run_method on (n, 2) NumPy arrays of int64 or float64, exact, with the\n"
  "GIL released.")
# Each package holds the copyright file and the changelog in a doc directory of its own name.
foreach(component IN LISTS library_components)
  string(TOUPPER ${component} upper)
  set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  install(FILES ${CMAKE_SOURCE_DIR}/package/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz DESTINATION ${doc}
          COMPONENT ${component})
endforeach()
