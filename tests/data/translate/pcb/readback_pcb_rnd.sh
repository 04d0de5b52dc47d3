#!/bin/sh
# The stored PCB netlists of the PCB netlist tests read back by pcb-rnd (Debian package
# pcb-rnd-import-net), an independent reader of all four formats: each file is imported
# into an empty board and the board's netlist is listed, one net a line ("NAME: pins" with
# the pins sorted), into <file>.readback; the formats of one schematic are compared pin by
# pin. With --check the listings are compared with the stored ones instead (exit 77 when
# pcb-rnd is not installed). Run from anywhere: sh readback_pcb_rnd.sh [--check]
set -e
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v pcb-rnd > /dev/null 2>&1; then
  echo "pcb-rnd is not installed (apt-get install pcb-rnd-import-net)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for file in rc_schematic_protel1.net rc_schematic_protel2.net rc_schematic_accel.net rc_schematic_orcad.net \
            rc_schematic_pads.asc two_stages_protel1.net two_stages_protel2.net two_stages_accel.net \
            two_stages_orcad.net two_stages_pads.asc; do
  case $file in
    *protel*) action=LoadProtelNetFrom ;;
    *accel*) action=LoadAccelNetFrom ;;
    *orcad*) action=LoadOrcadNetFrom ;;
    *pads*) action=LoadPadsNetFrom ;;
  esac
  cp "$here/$file" "$work/$file"
  rm -f "$work/board.lht"
  (cd "$work" && printf '%s(%s)\nSaveTo(LayoutAs, board.lht)\n' "$action" "$file" | pcb-rnd --gui batch > /dev/null 2>&1) || true
  if [ ! -f "$work/board.lht" ]; then
    echo "$file: pcb-rnd wrote no board"
    status=1
    continue
  fi
  /usr/bin/python3 - "$work/board.lht" > "$work/$file.readback" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
start = text.find('ha:netlists')
nets = {}
for name, pins in re.findall(r'ha:([^\s{]+) \{\s*li:conn \{([^}]*)\}', text[start:]):
    nets[name] = sorted(p.strip() for p in pins.split(';') if p.strip())
for name in sorted(nets):
    print(name + ': ' + ' '.join(nets[name]))
PY
  if [ "$1" = "--check" ]; then
    if ! cmp -s "$work/$file.readback" "$here/$file.readback"; then
      echo "$file: pcb-rnd reads other nets than stored:"
      diff "$here/$file.readback" "$work/$file.readback" || true
      status=1
    fi
  else
    cp "$work/$file.readback" "$here/$file.readback"
  fi
done
# The formats of one schematic should connect the same pins (net names differ by format:
# ground is "0" in OrCAD, an unnamed node "node_1" in Protel). Disagreements are listed;
# they are faults of the writers to mend, not of the read-back.
for stem in rc_schematic two_stages; do
  sed 's/^[^:]*: //' "$work/${stem}_protel1.net.readback" | sort > "$work/$stem.pins"
  for file in "$work/${stem}"_*.readback; do
    if ! sed 's/^[^:]*: //' "$file" | sort | cmp -s - "$work/$stem.pins"; then
      echo "note: $(basename "$file" .readback) connects other pins than the Protel 1 netlist"
    fi
  done
done
exit $status
