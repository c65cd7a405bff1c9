<CsoundSynthesizer>
<CsOptions>
-n -d -m0
</CsOptions>
<CsInstruments>
; One instrument changes a synth's settings in a document on every control
; period; another reads them with JSON Pointer on every period and plays.
sr = 48000
ksmps = 48
nchnls = 1
0dbfs = 1

gisynth jsonloads {{
  {"osc": {"wave": "saw"}, "filter": {"cutoff": 500, "q": 0.3} }
}}

; The controller: sweeps the cutoff, switches the wave, adds an accent for
; a while.
instr 1
  kperiod init 0
  jsonptrrplvalk gisynth, "/filter/cutoff", 500 + kperiod
  if kperiod == 400 then
    jsonptrrplvalk gisynth, "/osc/wave", "square"
  endif
  if kperiod == 600 then
    jsonptraddvalk gisynth, "/osc/accent", 1
  endif
  if kperiod == 800 then
    jsonptrrmk gisynth, "/osc/accent"
  endif
  kperiod += 1
endin

; The synth: follows the document. Instruments run in number order in
; each period, so it sees the controller's change of the same period.
instr 2
  kcutoff jsonptrval gisynth, "/filter/cutoff"
  Swave jsonptrvalk gisynth, "/osc/wave"
  kaccent jsonptrhask gisynth, "/osc/accent"
  kperiod init 0
  if kperiod % 200 == 0 then
    printks "=> period %d: cutoff %d, wave %s, accent %d\n", 0, kperiod, kcutoff, Swave, kaccent
  endif
  kperiod += 1

  kamp = 0.2 + 0.1 * kaccent
  ksquare = strcmpk(Swave, "square") == 0 ? 1 : 0
  asaw vco2 kamp, 110
  asquare vco2 kamp, 110, 10
  asig = asaw * (1 - ksquare) + asquare * ksquare
  out butlp(asig, kcutoff)
endin

instr 3
  Stext jsondumps gisynth, 0
  prints "=> finally %s\n", Stext
endin
</CsInstruments>
<CsScore>
i 1 0 1
i 2 0 1
i 3 1 0
</CsScore>
</CsoundSynthesizer>
