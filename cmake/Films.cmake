# vls_film(OUTPUT file KIND mpg|avi COLOURS c... | PICTURE png [SECONDS s] [SIZE WxH] [SOUND wav...]
# [TONE from to]): a film made by ffmpeg from plain pictures, one colour after the other for SECONDS
# each (default 1), or from one picture for SECONDS, 25 pictures a second with a key picture every 12. The sound is the WAV files one after the
# other, each padded with silence to its picture's time (one file per colour), or a 440 Hz tone
# between FROM and TO seconds, or silence. "mpg" is MPEG-1 with MPEG audio in a program stream,
# "avi" MPEG-4 with PCM in AVI: the two kinds the courses carry.
find_program(FFMPEG ffmpeg REQUIRED)
function(vls_film)
  cmake_parse_arguments(A "" "OUTPUT;KIND;SECONDS;SIZE;PICTURE" "COLOURS;SOUND;TONE;DEPENDS" ${ARGN})
  if(NOT A_SECONDS)
    set(A_SECONDS 1)
  endif()
  if(NOT A_SIZE)
    set(A_SIZE 160x120)
  endif()
  set(graph "")
  set(labels "")
  set(i 0)
  foreach(c IN LISTS A_COLOURS)
    string(APPEND graph "color=c=${c}:s=${A_SIZE}:r=25:d=${A_SECONDS}[p${i}];")
    string(APPEND labels "[p${i}]")
    math(EXPR i "${i} + 1")
  endforeach()
  list(LENGTH A_COLOURS n)
  set(inputs "")
  set(picture_input "")
  if(A_PICTURE)
    # The picture is the input after the sounds, scaled to the film's size.
    list(LENGTH A_SOUND ns0)
    string(REPLACE "x" ":" wh "${A_SIZE}")
    string(APPEND graph "[${ns0}:v]scale=${wh},setsar=1,fps=25,trim=duration=${A_SECONDS}[p0];")
    set(labels "[p0]")
    set(n 1)
    set(picture_input -loop 1 -framerate 25 -t ${A_SECONDS} -i ${A_PICTURE})
  endif()
  math(EXPR total "${n} * ${A_SECONDS}")
  string(APPEND graph "${labels}concat=n=${n}:v=1:a=0,format=yuv420p[v];")
  if(A_SOUND)
    set(j 0)
    set(alabels "")
    foreach(w IN LISTS A_SOUND)
      list(APPEND inputs -i ${w})
      string(APPEND graph "[${j}:a]aresample=44100,aformat=channel_layouts=mono,apad=whole_dur=${A_SECONDS},atrim=0:${A_SECONDS}[s${j}];")
      string(APPEND alabels "[s${j}]")
      math(EXPR j "${j} + 1")
    endforeach()
    list(LENGTH A_SOUND ns)
    string(APPEND graph "${alabels}concat=n=${ns}:v=0:a=1,asetnsamples=n=1152[a]")
  elseif(A_TONE)
    list(GET A_TONE 0 from)
    list(GET A_TONE 1 to)
    string(APPEND graph "aevalsrc=exprs=if(between(t\\,${from}\\,${to})\\,0.5*sin(2*PI*440*t)\\,0):s=44100:d=${total}:n=1152[a]")
  else()
    string(APPEND graph "anullsrc=r=44100:cl=mono:d=${total},asetnsamples=n=1152[a]")
  endif()
  if(A_KIND STREQUAL "mpg")
    set(codecs -c:v mpeg1video -g 12 -bf 2 -q:v 4 -c:a mp2 -b:a 128k -f mpeg)
  else()
    set(codecs -c:v mpeg4 -g 12 -q:v 4 -c:a pcm_s16le -f avi)
  endif()
  # One thread: the encoder's output would otherwise depend on the build machine's cores, and a
  # film made on two cores seeked other pictures than one made on eight.
  list(PREPEND codecs -threads 1)
  # The filter graph's separators must reach ffmpeg, not split the command.
  string(REPLACE ";" "$<SEMICOLON>" graph "${graph}")
  get_filename_component(dir ${A_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${A_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${FFMPEG} -nostdin -y -v error ${inputs} ${picture_input} -filter_complex "${graph}" -map [v] -map [a]
            -t ${total} ${codecs} ${A_OUTPUT}
    DEPENDS ${A_SOUND} ${A_PICTURE} ${A_DEPENDS}
    COMMENT "Film ${A_OUTPUT}"
    VERBATIM)
endfunction()
