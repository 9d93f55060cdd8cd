# CMake package (find_package(Tavro)) and pkg-config file (pkg-config tavro), for an installed
# prefix and for the build tree. Programs built with either find the libraries without
# LD_LIBRARY_PATH: CMake puts imported libraries' folders in its users' run paths, and the .pc
# files pass them with -rpath.
include(CMakePackageConfigHelpers)
set(TAVRO_CONFIG_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tavro)
install(EXPORT TavroTargets NAMESPACE Tavro:: DESTINATION ${TAVRO_CONFIG_INSTALL_DIR})
# The build tree's TavroTargets.cmake names the built libraries and the source tree's headers.
export(EXPORT TavroTargets NAMESPACE Tavro:: FILE ${PROJECT_BINARY_DIR}/TavroTargets.cmake)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TavroConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TavroConfig.cmake INSTALL_DESTINATION ${TAVRO_CONFIG_INSTALL_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TavroConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TavroConfig.cmake ${PROJECT_BINARY_DIR}/TavroConfigVersion.cmake
  DESTINATION ${TAVRO_CONFIG_INSTALL_DIR})

# Installed: the prefix relative to the .pc file's own folder, so an installed tree can be moved.
file(RELATIVE_PATH _pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
set(TAVRO_PC_PREFIX "\${pcfiledir}/${_pc_to_prefix}")
set(TAVRO_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
set(TAVRO_PC_LIBS "-L\${prefix}/${CMAKE_INSTALL_LIBDIR} -Wl,-rpath,\${prefix}/${CMAKE_INSTALL_LIBDIR}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/tavro.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/tavro.pc
  @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/tavro.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Build tree (PKG_CONFIG_PATH=<build>): the folders the two libraries are built in and the source
# tree's headers.
set(TAVRO_PC_PREFIX "${PROJECT_BINARY_DIR}")
set(TAVRO_PC_INCLUDEDIR "${PROJECT_SOURCE_DIR}/include")
set(_sdk_dir "$<TARGET_FILE_DIR:TavroSdk_518QX_RQT>")
set(_platform_dir "$<TARGET_FILE_DIR:tavro_platform>")
set(TAVRO_PC_LIBS "-L${_sdk_dir} -L${_platform_dir} -Wl,-rpath,${_sdk_dir}:${_platform_dir}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/tavro.pc.in ${PROJECT_BINARY_DIR}/tavro.pc.in @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/tavro.pc INPUT ${PROJECT_BINARY_DIR}/tavro.pc.in)
