#!/usr/bin/env bash
# Idle CPU of the stand-alone with its web editor: CPU time of the program and its web view
# processes per wall second (% of one core) over N seconds, after 8 s to settle, on Xvfb.
# VORNA_NETZ=juce measures JUCE's web view, VORNA_NETZ=keins the classic editor.
# VORNA_LEERLAUF_VST3=1 measures the plug-in instead: the test program hosts the built bundle
# through JUCE's VST3 host with the editor open (give it build/tests/vorna_tests).
# A data root of its own where the welcome card counts as seen (the ordinary start); per process
# shares beside the total; SCHIRMBILD=x.png adds a screenshot at the end (xwd, converted by
# scripts/xwd-png.py), e.g. to compare the view's compositing modes (VORNA_NETZ_COMPOSITING=an|aus).
# Usage: bench/webui/leerlauf.sh build/Vorna_artefacts/RelWithDebInfo/Standalone/VORNA [30]
programm="$1"; dauer="${2:-30}"
heim=$(mktemp -d)
mkdir -p "$heim/daten/Einstellungen" && echo 1 >"$heim/daten/Einstellungen/Einfuehrung-gezeigt.txt"
xvfb-run -a -s "-screen 0 1280x1000x24" env HOME="$heim" XDG_CONFIG_HOME="$heim/.config" VORNA_ZEITLOG="$heim/zeit.log" \
  VORNA_ERSATZWURZEL="$heim/daten" VORNA_REGISTRY_DATEI="$heim/fehlt.reg" SCHIRMBILD="${SCHIRMBILD:-}" \
  VORNA_SKRIPTE="$(cd "$(dirname "$0")/../../scripts" && pwd)" bash -c '
  programm="$1"; dauer="$2"
  if [ -n "${VORNA_LEERLAUF_VST3:-}" ]; then
    VORNA_HOSTTEST="warten:$HOME/ansicht" "$programm" --gtest_also_run_disabled_tests \
      --gtest_filter=VST3WebEditor.DISABLED_HostMitOffenemEditor > /dev/null & pid=$!
  else
    "$programm" & pid=$!
  fi
  sleep 8
  kinder=$(ps -o pid= --ppid $pid | tr -d " " | tr "\n" " ")
  enkel=""; for k in $kinder; do enkel="$enkel $(ps -o pid= --ppid $k | tr -d " " | tr "\n" " ")"; done
  alle="$pid $kinder $enkel"
  ticks() { local p; for p in $alle; do [ -r /proc/$p/stat ] || continue
      set -- $(sed "s/.*) //" /proc/$p/stat); echo "$p $(ps -o comm= -p $p) $((${12} + ${13}))"; done; }
  ticks >"$HOME/vorher"; t0=$(date +%s%N)
  sleep "$dauer"
  ticks >"$HOME/nachher"; t1=$(date +%s%N)
  echo "prozesse: $(for p in $alle; do ps -o comm= -p $p; done | tr "\n" " ")"
  awk -v t0=$t0 -v t1=$t1 -v k=$(getconf CLK_TCK) "NR == FNR { a[\$1] = \$3; next } { d = \$3 - a[\$1]; pro[\$2] += d; s += d }
    END { w = (t1 - t0) / 1e9; for (n in pro) printf \"  %-16s %5.1f %%\n\", n, 100 * pro[n] / k / w; printf \"CPU %.1f %% eines Kerns\n\", 100 * s / k / w }" \
    "$HOME/vorher" "$HOME/nachher"
  if [ -n "$SCHIRMBILD" ]; then
    xwd -root -silent >"$HOME/schirm.xwd" && python3 "$VORNA_SKRIPTE/xwd-png.py" "$HOME/schirm.xwd" "$SCHIRMBILD" || echo "kein Schirmbild (xwd aus x11-apps?)"
  fi
  kill -TERM $pid; wait $pid; echo "ende $?"
  # A view whose host has gone may stay a zombie where nothing reaps orphans: that one has ended.
  [ -z "${VORNA_LEERLAUF_VST3:-}" ] || { sleep 1; for p in $kinder; do
      [ -r /proc/$p/stat ] && [ "$(sed "s/.*) //" /proc/$p/stat | cut -d" " -f1)" != Z ] && echo "Ansicht $p lebt noch"; done; }
  grep FENSTER "$HOME/zeit.log"
' _ "$programm" "$dauer"
rm -rf "$heim"
