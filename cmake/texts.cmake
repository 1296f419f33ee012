# The machine's own texts, one catalogue per language it speaks
# (src/machines/shared/texts/de.json and en.json): "program" holds what the
# C++ says (the window, the page's program, the board), "page" what the
# page's scripts say. Every text is in every language with the same
# {placeholders}; a catalogue that is not is refused with the text named.
#
# Included, wellenfloh_write_texts(FOLDER) writes the C++ catalogue there
# (texts_catalogue.h, the Text names; texts_catalogue.inc, the table) and
# wellenfloh_page_texts(VARIABLE) gives the page's texts as one JSON object
# by language, written as the inside of a JavaScript string in '…'. As a script (cmake -DTEXTS_DIR=… -P texts.cmake) it only
# checks the catalogues in TEXTS_DIR.

cmake_policy(VERSION 3.25)
set(WELLENFLOH_TEXTS_DIR ${CMAKE_CURRENT_LIST_DIR}/../src/machines/shared/texts)
set(WELLENFLOH_LANGUAGES de en)

# The {placeholders} of text, sorted, into variable.
function(wellenfloh_placeholders text variable)
  string(REGEX MATCHALL "{[a-z]+}" found "${text}")
  list(SORT found)
  set(${variable} "${found}" PARENT_SCOPE)
endfunction()

# The keys of group (in the first language's order) into <group>_KEYS, each
# language's JSON into TEXTS_JSON_<language>, after checking that every
# language has the same keys with the same placeholders.
function(wellenfloh_load_texts dir group)
  foreach(language IN LISTS WELLENFLOH_LANGUAGES)
    set(file ${dir}/${language}.json)
    file(READ ${file} json)
    string(JSON count ERROR_VARIABLE error LENGTH "${json}" ${group})
    if(error)
      message(FATAL_ERROR "${file}: no \"${group}\" texts (${error})")
    endif()
    set(keys)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON key MEMBER "${json}" ${group} ${i})
      string(JSON text GET "${json}" ${group} ${key})
      list(APPEND keys ${key})
      wellenfloh_placeholders("${text}" placeholders_${language}_${key})
    endforeach()
    set(keys_${language} ${keys})
    set(TEXTS_JSON_${language} "${json}" PARENT_SCOPE)
  endforeach()
  list(GET WELLENFLOH_LANGUAGES 0 first)
  foreach(language IN LISTS WELLENFLOH_LANGUAGES)
    foreach(key IN LISTS keys_${language})
      if(NOT key IN_LIST keys_${first})
        message(FATAL_ERROR "${dir}/${language}.json: the ${group} text ${key} is in no other language")
      endif()
    endforeach()
    foreach(key IN LISTS keys_${first})
      if(NOT key IN_LIST keys_${language})
        message(FATAL_ERROR "${dir}/${language}.json: the ${group} text ${key} is missing")
      endif()
      if(NOT "${placeholders_${language}_${key}}" STREQUAL "${placeholders_${first}_${key}}")
        message(FATAL_ERROR "${dir}/${language}.json: the ${group} text ${key} has the placeholders "
                            "\"${placeholders_${language}_${key}}\", not \"${placeholders_${first}_${key}}\"")
      endif()
    endforeach()
  endforeach()
  set(${group}_KEYS ${keys_${first}} PARENT_SCOPE)
endfunction()

# text as the inside of a C++ or JavaScript string between quote marks.
function(wellenfloh_escape text quote variable)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "${quote}" "\\${quote}" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# A change of a catalogue configures the build again.
function(wellenfloh_depend_on_texts)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${WELLENFLOH_TEXTS_DIR}/de.json ${WELLENFLOH_TEXTS_DIR}/en.json)
endfunction()

# Writes content to file unless it holds that already, so that nothing
# that includes it is built again for nothing.
function(wellenfloh_write_if_changed file content)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${file} "${content}")
endfunction()

function(wellenfloh_write_texts folder)
  wellenfloh_depend_on_texts()
  wellenfloh_load_texts(${WELLENFLOH_TEXTS_DIR} program)
  set(names)
  set(rows)
  foreach(key IN LISTS program_KEYS)
    string(APPEND names "  ${key},\n")
    # A text may hold a ";": it is never made a list.
    set(row "    {")
    foreach(language IN LISTS WELLENFLOH_LANGUAGES)
      string(JSON text GET "${TEXTS_JSON_${language}}" program ${key})
      wellenfloh_escape("${text}" "\"" literal)
      string(APPEND row "\"${literal}\",\n     ")
    endforeach()
    string(APPEND rows "${row}},\n")
  endforeach()
  set(origin "// Written by cmake/texts.cmake from src/machines/shared/texts/.\n")
  wellenfloh_write_if_changed(${folder}/texts_catalogue.h
    "${origin}#pragma once\n\nnamespace wellenfloh {\n\n// The machine's own texts, by the name the catalogues give them.\nenum class Text {\n${names}};\n\n}  // namespace wellenfloh\n")
  wellenfloh_write_if_changed(${folder}/texts_catalogue.inc "${origin}${rows}")
endfunction()

function(wellenfloh_page_texts variable)
  wellenfloh_depend_on_texts()
  wellenfloh_load_texts(${WELLENFLOH_TEXTS_DIR} page)
  set(json "{}")
  foreach(language IN LISTS WELLENFLOH_LANGUAGES)
    string(JSON texts GET "${TEXTS_JSON_${language}}" page)
    string(JSON json SET "${json}" ${language} "${texts}")
  endforeach()
  # CMake writes JSON indented; a JSON string holds no line end, so every
  # line end and the indentation after it lie between its tokens.
  string(REGEX REPLACE "\n *" "" json "${json}")
  wellenfloh_escape("${json}" "'" json)
  set(${variable} "${json}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(group program page)
    wellenfloh_load_texts(${TEXTS_DIR} ${group})
  endforeach()
  message(STATUS "texts: every text of ${TEXTS_DIR} is in every language, with the same placeholders")
endif()
