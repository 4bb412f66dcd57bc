#!/usr/bin/env bash
# The page's symbols (stars, arrows, note, ticks, crosses) as a small font of their own, from
# DejaVu Sans (its licence: LICENSE-DejaVu.txt), renamed as its licence asks of a changed font.
# Needs Debian's fonts-dejavu-core, python3-fonttools and python3-brotli. src/stil-extras.css carries the
# result as data, so the bundle keeps its files.
set -euo pipefail
hier="$(cd "$(dirname "$0")" && pwd)"
zeichen="U+2192,U+25B2,U+25B6,U+25BC,U+25BE,U+25C0,U+2605,U+2606,U+266A,U+2713,U+2715,U+2717,U+2726"
/usr/bin/python3 -m fontTools.subset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --unicodes="$zeichen" \
  --flavor=woff2 --no-hinting --desubroutinize --name-IDs='' --output-file="$hier/VornaZeichen.woff2"
/usr/bin/python3 - "$hier/VornaZeichen.woff2" "$zeichen" <<'PY'
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
name = f["name"]
for nid, text in ((0, "Copyright (c) 2003 Bitstream, Inc.; DejaVu changes are in the public domain"),
                  (1, "VORNA Zeichen"), (2, "Regular"), (3, "VORNA Zeichen"), (4, "VORNA Zeichen"),
                  (6, "VORNAZeichen-Regular")):
    name.setName(text, nid, 3, 1, 0x409)
karte = f.getBestCmap()
fehlt = [z for z in sys.argv[2].split(",") if int(z[2:], 16) not in karte]
if fehlt:
    sys.exit("nicht in der Schrift: " + ", ".join(fehlt))
f.flavor = "woff2"
f.save(sys.argv[1])
PY
