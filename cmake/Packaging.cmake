# CMake package (find_package(Tavro)) and pkg-config file (pkg-config tavro).
include(CMakePackageConfigHelpers)
install(EXPORT TavroTargets NAMESPACE Tavro:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavro)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TavroConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TavroConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavro)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TavroConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TavroConfig.cmake ${PROJECT_BINARY_DIR}/TavroConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavro)
# The .pc file names the prefix relative to its own folder, so an installed tree can be moved.
file(RELATIVE_PATH TAVRO_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${PROJECT_SOURCE_DIR}/cmake/tavro.pc.in ${PROJECT_BINARY_DIR}/tavro.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tavro.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
