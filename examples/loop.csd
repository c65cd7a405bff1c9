<CsoundSynthesizer>
<CsOptions>
-n -d -m0
</CsOptions>
<CsInstruments>
; A chord progression in JSON, taken apart into Csound arrays and played
; in loops.
sr = 48000
ksmps = 48
nchnls = 1
0dbfs = 1

gisong jsonloads {{
  {"progression": [
     {"root": "C", "notes": [60, 64, 67]},
     {"root": "F", "notes": [65, 69, 72]},
     {"root": "G", "notes": [67, 71, 74, 77]},
     {"root": "C", "notes": [60, 64, 67, 72]}
   ],
   "starts": [0, 0.5, 1, "1.5"]}
}}

instr 1
  ; One handle per chord.
  iprogression jsonget gisong, "progression"
  ichords[] jsonarr iprogression
  ; The start times, as numbers and as the texts they are written as.
  istarts jsonget gisong, "starts"
  itimes[] jsonarrval istarts
  Stimes[] jsonarrval istarts
  prints "=> %d chords, starts written as %s %s %s %s\n", lenarray(ichords), Stimes[0], Stimes[1], Stimes[2], Stimes[3]

  ichord = 0
  while ichord < lenarray(ichords) do
    schedule 2, itimes[ichord], 0.5, ichords[ichord]
    ichord += 1
  od
endin

; One chord: p4 is the handle of its document.
instr 2
  Sroot jsongetval p4, "root"
  inotes jsonget p4, "notes"
  ipitches[] jsonarrval inotes
  Sline = ""
  inote = 0
  while inote < lenarray(ipitches) do
    Sline strcat Sline, sprintf(" %d", ipitches[inote])
    schedule 3, 0, p3, ipitches[inote]
    inote += 1
  od
  prints "=> at %.1f chord %s:%s\n", p2, Sroot, Sline
  jsondestroy inotes
  jsondestroy p4
endin

instr 3
  aenv linseg 0, 0.02, 0.1, p3 - 0.02, 0
  asig vco2 1, cpsmidinn(p4)
  out asig * aenv
endin
</CsInstruments>
<CsScore>
i 1 0 0
f 0 2.5
</CsScore>
</CsoundSynthesizer>
