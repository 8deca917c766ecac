# kessa_add_facade(<library> <source>): one SDK facade as a shared library
# with its header folder, exporting only what its header marks.
function(kessa_add_facade lib source)
  add_library(${lib} SHARED ${source})
  target_include_directories(${lib} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${lib} PRIVATE KessaFacadeKit)
  set_target_properties(${lib} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(KessaPlatform INTERFACE ${lib})
endfunction()
