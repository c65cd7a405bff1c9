<CsoundSynthesizer>
<CsOptions>
-n -d -m0
</CsOptions>
<CsInstruments>
; JSONPath over a small sound library: queries give new array documents,
; replacements change every match in place.
sr = 48000
ksmps = 48
nchnls = 1
0dbfs = 1

gilib jsonloads {{
  {"library": {"sounds": [
    {"name": "kick",  "type": "drum",  "gain": 0.75,  "tags": ["low", "punchy"]},
    {"name": "hat",   "type": "drum",  "gain": 0.25,  "tags": ["high"]},
    {"name": "snare", "type": "drum",  "gain": 0.625, "tags": ["mid", "punchy"]},
    {"name": "pad",   "type": "synth", "gain": 0.375, "tags": ["wide"]}
  ]} }
}}

; Prints the compact text of what a query selects.
opcode show_query, 0, SS
  Slabel, Spath xin
  iresult jsonpath gilib, Spath
  Stext jsondumps iresult, 0
  prints "=> %s: %s\n", Slabel, Stext
  jsondestroy iresult
endop

instr 1
  show_query "names", "$.library.sounds[*].name"
  show_query "louder than 0.5", "$.library.sounds[?(@.gain > 0.5)].name"
  show_query "synths", "$..sounds[?(@.type == 'synth')].name"
  show_query "first two", "$.library.sounds[0:2].name"
  show_query "last", "$.library.sounds[-1:].name"
  show_query "first tag of punchy sounds", "$.library.sounds[?(@.tags[1] == 'punchy')].tags[0]"
  show_query "total gain", "sum($.library.sounds[*].gain)"
  show_query "nothing", "$.library.sounds[?(@.gain > 1)]"

  ; Selections as Csound values.
  inames jsonpath gilib, "$..name"
  Snames[] jsonarrval inames
  igains jsonpath gilib, "$..gain"
  igain[] jsonarrval igains
  prints "=> %s comes first, at gain %.3f\n", Snames[0], igain[0]

  ; Every drum at the same gain, in place.
  jsonpathrplval gilib, "$.library.sounds[?(@.type == 'drum')].gain", 0.5
  show_query "gains after levelling", "$..gain"
endin

; A replacement in one control period only.
instr 2
  kperiod init 0
  if kperiod == 10 then
    jsonpathrplvalk gilib, "$..sounds[?(@.type == 'drum')].type", "percussion"
  endif
  kperiod += 1
endin

instr 3
  show_query "types", "$..type"
endin
</CsInstruments>
<CsScore>
i 1 0 0
i 2 0 0.1
i 3 0.2 0
</CsScore>
</CsoundSynthesizer>
