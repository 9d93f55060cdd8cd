# The layers of cmake/layers.txt, enforced by the compiler: a target gets an include root of its own
# under <build>/include-views/ that holds links to the folders and headers it may see and nothing
# else, so includes keep their "device/..." form and a forbidden one is not found.

file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/layers.txt _tavro_layer_lines REGEX "^[^#]")
foreach(_line IN LISTS _tavro_layer_lines)
  if(_line MATCHES "^([a-z]+) *->(.*)$")
    string(REGEX MATCHALL "[a-z]+" TAVRO_ARROWS_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  elseif(_line MATCHES "^include/([^ ]+) +in +([a-z]+)$")
    list(APPEND TAVRO_PUBLIC_HEADERS_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
  elseif(_line MATCHES "^([^ ]+) +in +([a-z]+)$")
    set(TAVRO_LAYER_OF_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  elseif(_line MATCHES "^([^ ]+) +sees +src/([^ ]+)$")
    list(APPEND TAVRO_EXTRA_HEADERS_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endif()
endforeach()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/cmake/layers.txt)
# Views are made anew at every configure, so a link the table no longer grants is gone.
file(REMOVE_RECURSE ${PROJECT_BINARY_DIR}/include-views)

# The layer and every layer below it.
function(tavro_layer_reach layer out)
  set(_reach ${layer})
  foreach(_below IN LISTS TAVRO_ARROWS_${layer})
    tavro_layer_reach(${_below} _further)
    list(APPEND _reach ${_further})
  endforeach()
  list(REMOVE_DUPLICATES _reach)
  set(${out} ${_reach} PARENT_SCOPE)
endfunction()

# Makes the include root <build>/include-views/<view>/ out of links, one per entry NAME=PATH:
# NAME as written in an include, PATH relative to the project root. Returns the root, and the
# compile options that name the real files in the debug information (so stack traces of the
# debugger and the sanitizers point into the source tree, not into the view).
function(tavro_make_view view out_root out_options)
  set(_root ${PROJECT_BINARY_DIR}/include-views/${view})
  file(MAKE_DIRECTORY ${_root})
  set(_options)
  foreach(_entry IN LISTS ARGN)
    string(REGEX MATCH "^([^=]+)=(.+)$" _ignored ${_entry})
    get_filename_component(_parent ${_root}/${CMAKE_MATCH_1} DIRECTORY)
    file(MAKE_DIRECTORY ${_parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_2} ${_root}/${CMAKE_MATCH_1} SYMBOLIC)
    list(APPEND _options
      -fdebug-prefix-map=${_root}/${CMAKE_MATCH_1}=${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_2})
  endforeach()
  set(${out_root} ${_root} PARENT_SCOPE)
  set(${out_options} ${_options} PARENT_SCOPE)
endfunction()

# Adds a view to target, privately.
function(tavro_add_view target view)
  tavro_make_view(${view} _root _options ${ARGN})
  target_include_directories(${target} PRIVATE ${_root})
  target_compile_options(${target} PRIVATE ${_options})
endfunction()

# The view entries of the public headers that belong to a layer.
function(tavro_public_entries layer out)
  set(_entries)
  foreach(_header IN LISTS TAVRO_PUBLIC_HEADERS_${layer})
    list(APPEND _entries ${_header}=include/${_header})
  endforeach()
  set(${out} ${_entries} PARENT_SCOPE)
endfunction()

# The view entries of a layer: the src/ folders it reaches and their public headers.
function(tavro_layer_entries layer out)
  tavro_layer_reach(${layer} _reach)
  set(_entries)
  foreach(_layer IN LISTS _reach)
    tavro_public_entries(${_layer} _public)
    list(APPEND _entries ${_layer}=src/${_layer} ${_public})
  endforeach()
  set(${out} ${_entries} PARENT_SCOPE)
endfunction()

# Lets target see what the code of folder (relative to the project root) may include: the layer
# the folder belongs to (src/<layer>/, tests/<layer>/, or placed in one by the table), the extra
# headers the table grants it, and for single sources of the folder placed in another layer, that
# layer's view. Code in no layer gets nothing here: it sees the public headers of what it links.
function(tavro_folder_view target folder)
  get_filename_component(_name ${folder} NAME)
  if(DEFINED TAVRO_LAYER_OF_${folder})
    set(_layer ${TAVRO_LAYER_OF_${folder}})
  elseif(DEFINED TAVRO_ARROWS_${_name} AND folder MATCHES "^(src|tests)/")
    set(_layer ${_name})
  endif()
  if(_layer)
    tavro_layer_entries(${_layer} _entries)
    tavro_add_view(${target} ${target} ${_entries})
  endif()
  # Granted to the folder or to one that holds it.
  set(_extra)
  set(_holder ${folder})
  while(_holder)
    foreach(_header IN LISTS TAVRO_EXTRA_HEADERS_${_holder})
      list(APPEND _extra ${_header}=src/${_header})
    endforeach()
    get_filename_component(_holder ${_holder} DIRECTORY)
  endwhile()
  if(_extra)
    tavro_add_view(${target} ${target}-extra ${_extra})
  endif()
  get_target_property(_sources ${target} SOURCES)
  foreach(_source IN LISTS _sources)
    get_filename_component(_source ${_source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH _path ${PROJECT_SOURCE_DIR} ${_source})
    if(DEFINED TAVRO_LAYER_OF_${_path})
      tavro_layer_entries(${TAVRO_LAYER_OF_${_path}} _entries)
      string(MAKE_C_IDENTIFIER ${_path} _view)
      tavro_make_view(${_view} _root _options ${_entries})
      set_source_files_properties(${_source} PROPERTIES
        INCLUDE_DIRECTORIES ${_root} COMPILE_OPTIONS "${_options}")
    endif()
  endforeach()
endfunction()

# Lets the users of target in the build tree see the public headers of layer (installed, they
# get the whole include/ folder).
function(tavro_public_view target layer)
  tavro_public_entries(${layer} _entries)
  tavro_make_view(${target}-public _root _options ${_entries})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${_root}>)
endfunction()
