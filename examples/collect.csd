<CsoundSynthesizer>
<CsOptions>
-n -d -m0
</CsOptions>
<CsInstruments>
; Every note records itself in a document while the score plays; at the
; end the document is saved to a file and read back. The file is
; /tmp/tovrik-events.json unless another is named with
;   csound --omacro:EVENTS=/path/to/events.json collect.csd
; (on Windows, where there is no /tmp, name one).
#ifndef EVENTS
#define EVENTS #/tmp/tovrik-events.json#
#end
sr = 48000
ksmps = 48
nchnls = 1
0dbfs = 1

gievents jsonloads "[]"

instr 1
  ievent jsoninit
  jsoninsertval ievent, "start", p2
  jsoninsertval ievent, "dur", p3
  jsoninsertval ievent, "pitch", p4
  jsonptradd gievents, "/-", ievent
  jsondestroy ievent

  aenv linseg 0, 0.01, 1, p3 - 0.01, 0
  asig poscil 0.3, cpsmidinn(p4)
  out asig * aenv
endin

; Watches the document: prints whenever the number of events changes.
instr 10
  kcount jsonsizek gievents
  kseen init -1
  if kcount != kseen then
    printks "=> %d events so far\n", 0, kcount
    kseen = kcount
  endif
endin

instr 99
  ilog jsoninit
  jsoninsertval ilog, "title", "collected events"
  jsoninsert ilog, "events", gievents
  jsondump ilog, "$EVENTS"
  prints "=> saved the events\n"

  icheck jsonload "$EVENTS"
  ievents jsonget icheck, "events"
  Stext jsondumps icheck, 0
  prints "=> the file holds %d events: %s\n", jsonsize(ievents), Stext
endin
</CsInstruments>
<CsScore>
i 1 0 0.5 60
i 1 0.5 0.5 62
i 1 1 1 67
i 10 0 2
i 99 2.5 0
</CsScore>
</CsoundSynthesizer>
