# The art of the screens, included by assets-src/CMakeLists.txt (which collects every output
# in ZELVO_ASSET_OUTPUTS):
#   art/screens/<path>.svg          -> <path>.png at the drawing's own size (rsvg-convert)
#   the level path list + map-decor -> newUI/map/map_page01.png ... (tools/art/screens/draw_map_pages.py)
#   DejaVu Sans Bold                -> fonts/result_font.{fnt,png}, fonts/ui_font.{fnt,png} (zelvo_bake_font)
set(ZELVO_SCREENS_ART ${CMAKE_CURRENT_SOURCE_DIR}/art/screens)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_file(ZELVO_UI_TTF DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu REQUIRED
  DOC "The font the game's bitmap fonts are baked from (Debian fonts-dejavu-core)")

file(GLOB_RECURSE screens_svgs CONFIGURE_DEPENDS RELATIVE ${ZELVO_SCREENS_ART}/pictures ${ZELVO_SCREENS_ART}/pictures/*.svg)
zelvo_draw_svgs(${ZELVO_SCREENS_ART}/pictures ${screens_svgs})

# World map: ten pages of sea with the trail through the levels' places.
set(map_pages 10)
set(map_svg_dir ${CMAKE_CURRENT_BINARY_DIR}/map-pages)
set(map_svgs)
set(map_pngs)
foreach(i RANGE 1 ${map_pages})
  string(LENGTH "${i}" digits)
  set(name "map_page${i}")
  if(digits EQUAL 1)
    set(name "map_page0${i}")
  endif()
  list(APPEND map_svgs ${map_svg_dir}/${name}.svg)
  list(APPEND map_pngs ${ZELVO_ASSETS_DIR}/newUI/map/${name}.png)
endforeach()
set(map_tool ${CMAKE_SOURCE_DIR}/tools/art/screens/draw_map_pages.py)
add_custom_command(OUTPUT ${map_svgs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${map_svg_dir}
  COMMAND Python3::Interpreter ${map_tool} ${CMAKE_CURRENT_SOURCE_DIR}/levels/gamelevel.path.txt
          ${ZELVO_SCREENS_ART}/map-decor/decor.svg ${map_svg_dir} ${map_pages}
  DEPENDS ${map_tool} ${CMAKE_CURRENT_SOURCE_DIR}/levels/gamelevel.path.txt ${ZELVO_SCREENS_ART}/map-decor/decor.svg
  COMMENT "Drawing the world map's pages"
  VERBATIM)
foreach(svg png IN ZIP_LISTS map_svgs map_pngs)
  get_filename_component(name ${png} NAME)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZELVO_ASSETS_DIR}/newUI/map
    COMMAND ${ZELVO_RSVG_CONVERT} --format=png --output=${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Drawing newUI/map/${name}"
    VERBATIM)
  list(APPEND ZELVO_ASSET_OUTPUTS ${png})
endforeach()

# Bitmap fonts: the big outlined numbers and titles of the HUD and the dialogs (a little
# narrowed, so the long button titles fit their buttons), and the
# smaller text of the small dialogs and the tutorial (25 pixels: a line of 34 points, the
# spacing the tutorial's text box and the small dialogs are laid out for).
function(zelvo_screens_font name)
  set(out ${ZELVO_ASSETS_DIR}/fonts/${name})
  add_custom_command(OUTPUT ${out}.fnt ${out}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZELVO_ASSETS_DIR}/fonts
    COMMAND zelvo_bake_font ${ZELVO_UI_TTF} ${out} ${ARGN}
    DEPENDS zelvo_bake_font ${ZELVO_UI_TTF}
    COMMENT "Baking fonts/${name}.fnt"
    VERBATIM)
  set(ZELVO_ASSET_OUTPUTS ${ZELVO_ASSET_OUTPUTS} ${out}.fnt ${out}.png PARENT_SCOPE)
endfunction()
zelvo_screens_font(result_font --face result --size 32 --width 88 --outline 3 --shadow 2 --top ffffff --bottom ffe9a8 --edge 0b2545)
zelvo_screens_font(ui_font --face ui --size 25 --width 90 --outline 2 --top ffffff --bottom e3f6ff --edge 0b2545)
