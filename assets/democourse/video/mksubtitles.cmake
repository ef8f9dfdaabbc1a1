# cmake -DIN=cues.txt -DOUT=001.txt -P mksubtitles.cmake: a subtitle file from readable cues,
# one "milliseconds<TAB>text" line each: every cue becomes the byte 0x7F with its time on one
# line, then its text on the next.
file(STRINGS ${IN} lines ENCODING UTF-8)
string(ASCII 127 mark)
set(out "")
foreach(l IN LISTS lines)
  if(l MATCHES "^([0-9]+)\t(.*)$")
    string(APPEND out "${mark}${CMAKE_MATCH_1}\n${CMAKE_MATCH_2}\n")
  endif()
endforeach()
file(WRITE ${OUT} "${out}")
