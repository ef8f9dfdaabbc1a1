# praat --run pitch.praat IN.wav OUT.txt FLOOR CEILING
# Writes Praat's autocorrelation pitch track: one line per frame, time in s and F0 in Hz (0 = unvoiced).
form Pitch track
  sentence input
  sentence output
  positive floor 75
  positive ceiling 600
endform
sound = Read from file: input$
pitch = To Pitch (ac): 0.005, floor, 15, "no", 0.03, 0.45, 0.01, 0.35, 0.14, ceiling
frames = Get number of frames
writeFileLine: output$, "# Praat ", praatVersion$, " To Pitch (ac): step 0.005 s, floor ", floor, " Hz, ceiling ", ceiling, " Hz"
for i to frames
  t = Get time from frame number: i
  f = Get value in frame: i, "Hertz"
  if f = undefined
    f = 0
  endif
  appendFileLine: output$, fixed$(t, 4), " ", fixed$(f, 2)
endfor
