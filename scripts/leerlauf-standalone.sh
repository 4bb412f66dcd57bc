#!/usr/bin/env bash
# Idle cost of the stand-alone program with its web editor open (a measurement, not a test): the
# program on a virtual display (Xvfb, no GPU) with a fresh data root, left alone for a warm-up,
# then the CPU time of its whole process tree (the program, the view program and WebKit's
# processes, all threads) over a window, read from /proc. Goal: at most 15 % of one core.
# Prints each process's share and the total; with SCHIRMBILD=file.png also a screenshot of the
# display at the end (xwd, converted by python3).
# Usage: scripts/leerlauf-standalone.sh [PROGRAM] [WARM-UP s] [WINDOW s]
# VORNA_NETZ_COMPOSITING=an|aus forces the view's compositing mode (default: its own choice).
set -euo pipefail
cd "$(dirname "$0")/.."
programm="${1:-build/Vorna_artefacts/RelWithDebInfo/Standalone/VORNA}"
vorlauf="${2:-20}"
fenster="${3:-30}"
[ -x "$programm" ] || { echo "kein Programm unter $programm (cmake --build build --target Vorna_Standalone)" >&2; exit 1; }
programm="$(cd "$(dirname "$programm")" && pwd)/$(basename "$programm")"
heim="$(mktemp -d)"
trap 'rm -rf "$heim"' EXIT

xvfb-run -a -s "-screen 0 1280x1024x24" env HOME="$heim" XDG_CONFIG_HOME="$heim/.config" \
  VORNA_ERSATZWURZEL="$heim/daten" VORNA_REGISTRY_DATEI="$heim/fehlt.reg" SCHIRMBILD="${SCHIRMBILD:-}" \
  VORNA_SKRIPTE="$PWD/scripts" ${VORNA_NETZ_COMPOSITING:+VORNA_NETZ_COMPOSITING=$VORNA_NETZ_COMPOSITING} \
  bash -c '
    programm="$1"; vorlauf="$2"; fenster="$3"; heim="$4"
    # Not the first start: the welcome card has been seen.
    mkdir -p "$heim/daten/Einstellungen" && echo 1 >"$heim/daten/Einstellungen/Einfuehrung-gezeigt.txt"
    "$programm" >"$heim/programm.log" 2>&1 & pid=$!
    # CPU ticks (user + system, all threads) of the program and every process below it.
    baum() {
      local -A kinder=()
      local p
      for f in /proc/[0-9]*/stat; do
        { read -r zeile <"$f"; } 2>/dev/null || continue
        local rest="${zeile##*) }"
        # shellcheck disable=SC2086
        set -- $rest
        kinder[$2]+=" ${f//[^0-9]/}"
      done
      local offen=("$pid") alle=()
      while [ ${#offen[@]} -gt 0 ]; do
        p="${offen[0]}"; offen=("${offen[@]:1}"); alle+=("$p")
        for k in ${kinder[$p]:-}; do offen+=("$k"); done
      done
      for p in "${alle[@]}"; do
        { read -r zeile <"/proc/$p/stat"; } 2>/dev/null || continue
        local name="${zeile#*(}"; name="${name%%)*}"
        local rest="${zeile##*) }"
        # shellcheck disable=SC2086
        set -- $rest
        echo "$p $name $(( ${12} + ${13} ))"
      done
    }
    sleep "$vorlauf"
    kill -0 "$pid" 2>/dev/null || { echo "das Programm endete vor der Messung:"; cat "$heim/programm.log"; exit 1; }
    baum >"$heim/vorher"
    t0=$(date +%s.%N)
    sleep "$fenster"
    baum >"$heim/nachher"
    t1=$(date +%s.%N)
    if [ -n "${SCHIRMBILD:-}" ]; then
      xwd -root -silent >"$heim/schirm.xwd" && python3 "$VORNA_SKRIPTE/xwd-png.py" "$heim/schirm.xwd" "$SCHIRMBILD" || echo "kein Schirmbild (xwd fehlt?)"
    fi
    kill -TERM "$pid"; wait "$pid" || true
    hz=$(getconf CLK_TCK)
    awk -v hz="$hz" -v dauer="$(echo "$t1 - $t0" | bc -l)" '\''
      NR == FNR { vor[$1] = $3; next }
      { d = $3 - (($1 in vor) ? vor[$1] : 0); pro[$2] += d; summe += d }
      END {
        for (n in pro) printf "  %-24s %6.1f %%\n", n, 100 * pro[n] / hz / dauer
        printf "Gesamt: %.1f %% eines Kerns über %.0f s (Ziel: höchstens 15 %%)\n", 100 * summe / hz / dauer, dauer
      }'\'' "$heim/vorher" "$heim/nachher"
    grep -h "vorna_netzansicht:" "$heim/programm.log" || true
  ' _ "$programm" "$vorlauf" "$fenster" "$heim"
echo "Last der Maschine: $(cut -d" " -f1-3 /proc/loadavg)"
