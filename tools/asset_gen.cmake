# The asset pack generator, for tools/CMakeLists.txt and tools/host/.
file(GLOB ASSET_GEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/asset_gen/*.cpp)
add_executable(asset_gen ${ASSET_GEN_SOURCES})
target_link_libraries(asset_gen PRIVATE PkgConfig::SDL2 PkgConfig::SDL2_IMAGE PkgConfig::SDL2_TTF
                                        Threads::Threads)
