# Drawer, vector page and backend tests; they render on the offscreen platform.
suite_add_test(molecule_render_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/render_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_vecdoc_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_drawer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_halo_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_image_test.cpp
  LINKS molecule_render Qt6::Gui
  GUI)
