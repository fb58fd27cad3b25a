# The molecule drawer and the vector page it draws on, with the page's two
# backends (QPainter images and SVG files): the one part of the molecule
# toolkit that needs Qt. Each source is named after its header with a
# "render_" prefix, which keeps it out of the core library's glob.
suite_add_library(molecule_render
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/render_vecdoc.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_vecdoc_painter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_vecdoc_svg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_unitmoldraw.cpp
  LINKS molecule kernel_text Qt6::Gui)
