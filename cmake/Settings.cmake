# Build settings: the keys of the asset files, the player database and the score-server
# payloads, and the score server's address. They reach the code through one generated
# header (ZelvoConfig.h); no source file spells them out.
set(ZELVO_DATA_FILE_KEY "%!~+73586409$=[]" CACHE STRING "RC4 key of the encrypted tables under decode/ (16 bytes)")
set(ZELVO_DB_KEY "tide_vault_k27" CACHE STRING "Key of the encrypted player database")
set(ZELVO_PAYLOAD_KEY "rim_quaft" CACHE STRING "RC4 key of the score-server payloads")
set(ZELVO_SCORE_SERVER_URL "http://127.0.0.1:4000/zelvo/" CACHE STRING "Base URL of the score server")
set(ZELVO_SCORE_SERVER_PORT 4000 CACHE STRING "Default port of the score server")

configure_file(${CMAKE_CURRENT_LIST_DIR}/ZelvoConfig.h.in ${CMAKE_BINARY_DIR}/generated/ZelvoConfig.h @ONLY)
set(ZELVO_GENERATED_INCLUDE ${CMAKE_BINARY_DIR}/generated)

# Helper: one library from every source below a folder, so adding a file needs no edit here.
function(zelvo_glob_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
