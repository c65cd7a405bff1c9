<CsoundSynthesizer>
<CsOptions>
-n -d -m0
</CsOptions>
<CsInstruments>
; Loads a bank of presets from presets.json and plays every preset's notes,
; one beat apart. presets.json is found beside this orchestra from any
; folder Csound runs in:
;   csound --opcode-lib=build/libtovrik.so examples/presets.csd
sr = 48000
ksmps = 48
nchnls = 1
0dbfs = 1

instr 1
  ibank jsonload "presets.json"
  Stitle jsongetval ibank, "bank"
  itempo jsongetval ibank, "tempo"
  ipresets jsonget ibank, "presets"
  icount jsonsize ipresets
  prints "=> %s: %d presets, tempo %d\n", Stitle, icount, itempo

  ibeat = 60 / itempo
  istart = 0
  ip = 0
  while ip < icount do
    ; Each preset becomes a document of its own; its handle is passed to
    ; the playing instrument as a p-field.
    ipreset jsonget ipresets, ip
    Sname jsongetval ipreset, "name"
    Swave jsongetval ipreset, "wave"
    iamp jsongetval ipreset, "amp"
    inotes jsonget ipreset, "notes"
    ipitches[] jsonarrval inotes
    prints "=> preset %d %s: %s wave, amp %.2f, %d notes\n", ip, Sname, Swave, iamp, lenarray(ipitches)
    inote = 0
    while inote < lenarray(ipitches) do
      schedule 2, istart, ibeat, ipreset, ipitches[inote]
      istart += ibeat
      inote += 1
    od
    ip += 1
  od
endin

instr 2
  ipreset = p4
  ipitch = p5
  Sname jsongetval ipreset, "name"
  Swave jsongetval ipreset, "wave"
  iamp jsongetval ipreset, "amp"
  iattack jsongetval ipreset, "attack"
  irelease jsongetval ipreset, "release"
  icps = cpsmidinn(ipitch)
  prints "=> play %s %d (%.2f Hz)\n", Sname, ipitch, icps

  if strcmp(Swave, "saw") == 0 then
    asig vco2 iamp, icps
  elseif strcmp(Swave, "triangle") == 0 then
    asig vco2 iamp, icps, 12
  else
    asig poscil iamp, icps
  endif
  aenv linsegr 0, iattack, 1, irelease, 0
  out asig * aenv
endin
</CsInstruments>
<CsScore>
i 1 0 0
f 0 6
</CsScore>
</CsoundSynthesizer>
