<CsoundSynthesizer>
<CsOptions>
-n -d -m0
</CsOptions>
<CsInstruments>
; tovrik at work: a preset bank is built as a JSON document, asked with
; JSON Pointer and JSONPath, and drives a few notes; the notes played are
; recorded in the same document.
sr = 48000
ksmps = 48
nchnls = 1
0dbfs = 1

gibank jsoninit

instr 1
  ; Build: one preset from Csound values, one from JSON text.
  ilead jsoninit
  jsoninsertval ilead, "name", "lead"
  jsoninsertval ilead, "wave", "saw"
  jsoninsertval ilead, "amp", 0.25
  inotes[] fillarray 60, 64, 67, 72
  jsoninsertval ilead, "notes", inotes
  ibass jsonloads {{ {"name": "bass", "wave": "square", "amp": 0.5, "notes": [36, 43]} }}
  ipresets[] fillarray ilead, ibass
  jsoninsert gibank, "presets", ipresets
  jsoninsertval gibank, "tempo", 120
  inone jsonloads "[]"
  jsoninsert gibank, "played", inone
  ; The bank holds copies: the parts can go.
  jsondestroy ilead
  jsondestroy ibass
  jsondestroy inone

  Stext jsondumps gibank, 0
  prints "=> bank %s\n", Stext
  Skeys[] jsonkeys gibank
  prints "=> keys %s %s %s\n", Skeys[0], Skeys[1], Skeys[2]

  ; JSON Pointer: one value at a time.
  Sname jsonptrval gibank, "/presets/1/name"
  inote jsonptrval gibank, "/presets/0/notes/2"
  ithird jsonptrhas gibank, "/presets/2"
  prints "=> /presets/1/name is %s, /presets/0/notes/2 is %d, /presets/2 exists: %d\n", Sname, inote, ithird

  ; JSONPath: everything that matches, as a new array document.
  iall jsonpath gibank, "$.presets[*].notes[*]"
  Sall jsondumps iall, 0
  prints "=> all notes %s (%d)\n", Sall, jsonsize(iall)
  iloud jsonpath gibank, "$.presets[?(@.amp > 0.3)].name"
  Sloud[] jsonarrval iloud
  prints "=> presets louder than 0.3: %d, first %s\n", lenarray(Sloud), Sloud[0]

  ; Play: every note of every preset, a sixteenth apart.
  itempo jsonptrval gibank, "/tempo"
  ibeat = 60 / itempo / 4
  istart = 0
  ihandles[] jsonptrarr gibank, "/presets"
  ipreset = 0
  while ipreset < lenarray(ihandles) do
    ipitches[] jsonptrval ihandles[ipreset], "/notes"
    inext = 0
    while inext < lenarray(ipitches) do
      schedule 2, istart, ibeat, ipreset, ipitches[inext]
      istart += ibeat
      inext += 1
    od
    jsondestroy ihandles[ipreset]
    ipreset += 1
  od
  schedule 3, istart + 0.5, 0
endin

; One note: its settings come from the bank by pointer.
instr 2
  ipreset = p4
  ipitch = p5
  Sname jsonptrval gibank, sprintf("/presets/%d/name", ipreset)
  iamp jsonptrval gibank, sprintf("/presets/%d/amp", ipreset)
  prints "=> play %s note %d amp %.2f\n", Sname, ipitch, iamp
  jsonptraddval gibank, "/played/-", ipitch
  aenv linseg 0, 0.01, 1, p3 - 0.02, 1, 0.01, 0
  asig vco2 iamp, cpsmidinn(ipitch)
  out asig * aenv
endin

; The record of what was played.
instr 3
  iplayed jsonptr gibank, "/played"
  Splayed jsondumps iplayed, 0
  prints "=> played %d notes: %s\n", jsonsize(iplayed), Splayed
  jsondestroy gibank
  prints "=> bank released\n"
endin
</CsInstruments>
<CsScore>
i 1 0 0
f 0 3
</CsScore>
</CsoundSynthesizer>
