# Writes the fixed texts of src/report/fixed_texts.txt (UTF-8) as a C++
# header of code page 932 string literals, for the program to write as they
# stand. The conversion is the system's own (iconv, CP932), so no table of
# characters is kept here; a text that code page 932 cannot hold stops the
# build.
#
#     cmake -DCATALOGUE=fixed_texts.txt -DOUTPUT=fixed_texts.h -DICONV=iconv
#           -P fixed_texts.cmake
#
# Each text becomes `text_<name>`; the texts named status_<code> also form
# the table `status_texts` of explained HTTP status codes, in catalogue order.

cmake_minimum_required(VERSION 3.16)

foreach(variable CATALOGUE OUTPUT ICONV)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "fixed_texts.cmake needs -D${variable}=...")
  endif()
endforeach()

set(converted "${OUTPUT}.cp932")
execute_process(COMMAND "${ICONV}" -f UTF-8 -t CP932 "${CATALOGUE}"
  OUTPUT_FILE "${converted}" ERROR_VARIABLE iconv_error RESULT_VARIABLE iconv_result)
if(NOT iconv_result EQUAL 0)
  file(REMOVE "${converted}")
  message(FATAL_ERROR "${CATALOGUE}: not all of it has a code page 932 form: ${iconv_error}")
endif()
file(READ "${converted}" catalogue_hex HEX)
file(REMOVE "${converted}")
string(REGEX REPLACE "(..)" "\\1;" catalogue_bytes "${catalogue_hex}")

# The text of one catalogue line (its bytes, between its double quotes) as
# the inside of a C++ string literal. ASCII stays as it is, so that C's
# escapes written in the catalogue keep their meaning; every other byte
# becomes \xNN, both bytes of a double-byte character included, so that a
# second byte 0x5C is never read as a backslash. A hex digit right after
# such an escape would lengthen it: the literal is split there.
function(literal_of text_bytes out)
  set(literal "")
  set(after_escape FALSE)
  set(trail FALSE)
  foreach(byte IN LISTS text_bytes)
    math(EXPR value "0x${byte}")
    if(trail OR value GREATER_EQUAL 128)
      string(APPEND literal "\\x${byte}")
      set(after_escape TRUE)
      # A lead byte of code page 932 is followed by a second byte.
      if(NOT trail AND ((value GREATER_EQUAL 129 AND value LESS_EQUAL 159)
                        OR (value GREATER_EQUAL 224 AND value LESS_EQUAL 252)))
        set(trail TRUE)
      else()
        set(trail FALSE)
      endif()
    else()
      if(value LESS 32 OR value EQUAL 127)
        message(FATAL_ERROR "${CATALOGUE}: a control byte (0x${byte}) in a text; write it as a C escape")
      endif()
      string(ASCII ${value} char)
      if(after_escape AND char MATCHES "^[0-9A-Fa-f]$")
        string(APPEND literal "\" \"")
      endif()
      string(APPEND literal "${char}")
      set(after_escape FALSE)
    endif()
  endforeach()
  set(${out} "${literal}" PARENT_SCOPE)
endfunction()

set(definitions "")
set(status_rows "")
set(names "")
set(line_bytes "")
set(line_number 0)
list(APPEND catalogue_bytes 0a) # a last line without a line end
foreach(byte IN LISTS catalogue_bytes)
  if(NOT byte STREQUAL "0a")
    if(NOT byte STREQUAL "0d")
      list(APPEND line_bytes ${byte})
    endif()
    continue()
  endif()
  math(EXPR line_number "${line_number} + 1")
  set(bytes "${line_bytes}")
  set(line_bytes "")
  # Blank lines and comments (#) hold no text.
  list(LENGTH bytes size)
  if(size EQUAL 0)
    continue()
  endif()
  list(GET bytes 0 first)
  if(first STREQUAL "23")
    continue()
  endif()
  # name, blanks, then "text" up to the line's last double quote.
  list(FIND bytes 22 open)
  set(last_quote -1)
  set(index 0)
  foreach(b IN LISTS bytes)
    if(b STREQUAL "22")
      set(last_quote ${index})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  if(open LESS 1 OR last_quote LESS_EQUAL open)
    message(FATAL_ERROR "${CATALOGUE}:${line_number}: not `name \"text\"`")
  endif()
  list(SUBLIST bytes 0 ${open} name_bytes)
  set(name "")
  foreach(b IN LISTS name_bytes)
    math(EXPR value "0x${b}")
    string(ASCII ${value} char)
    string(APPEND name "${char}")
  endforeach()
  string(STRIP "${name}" name)
  if(NOT name MATCHES "^[a-z][a-z0-9_]*$")
    message(FATAL_ERROR "${CATALOGUE}:${line_number}: `${name}` is not a name of lower-case letters, digits and _")
  endif()
  if(name IN_LIST names)
    message(FATAL_ERROR "${CATALOGUE}:${line_number}: `${name}` is named twice")
  endif()
  list(APPEND names ${name})
  math(EXPR text_start "${open} + 1")
  math(EXPR text_size "${last_quote} - ${open} - 1")
  list(SUBLIST bytes ${text_start} ${text_size} text_bytes)
  literal_of("${text_bytes}" literal)
  string(APPEND definitions "inline constexpr char text_${name}[] = \"${literal}\";\n")
  if(name MATCHES "^status_([1-9][0-9][0-9])$")
    string(APPEND status_rows "    {${CMAKE_MATCH_1}, text_${name}},\n")
  endif()
endforeach()

file(WRITE "${OUTPUT}" "\
// Made by cmake/fixed_texts.cmake from src/report/fixed_texts.txt, where
// each text stands in Japanese: edit that file, not this one.
#pragma once

#include <cstdint>

// clang-format off
${definitions}
struct explained_status {
    std::int32_t code;
    const char* text;
};

inline constexpr explained_status status_texts[] = {
${status_rows}};
// clang-format on
")
