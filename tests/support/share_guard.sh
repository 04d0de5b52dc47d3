#!/bin/sh
# The program's installed data folder is read-only to the program. Around the whole test
# suite this takes a fingerprint of the build's share/ folder and makes it read-only
# (`snapshot`), then compares the folder with the fingerprint and makes it writable again
# for the next build (`check`): a file written, added or removed there by any test fails.
#   share_guard.sh snapshot|check SHARE_DIR FINGERPRINT_FILE
# `fingerprint` only writes the fingerprint (for a test of its own; no modes change).
set -eu
action=$1
share=$2
fingerprint=$3

fingerprint_of() {
  # Every file and folder with its content's hash; links by their target.
  (cd "$1" && find . -mindepth 1 \( -type f -printf 'f %p ' -exec sha256sum {} \; \) -o \
     \( -type l -printf 'l %p %l\n' \) -o \( -type d -printf 'd %p\n' \) | LC_ALL=C sort)
}

case $action in
  fingerprint)
    fingerprint_of "$share" > "$fingerprint"
    ;;
  snapshot)
    chmod -R u+w "$share"
    fingerprint_of "$share" > "$fingerprint"
    chmod -R a-w "$share"
    ;;
  check)
    now=$(mktemp)
    trap 'rm -f "$now"' EXIT
    fingerprint_of "$share" > "$now"
    chmod -R u+w "$share"
    if ! diff -u "$fingerprint" "$now"; then
      echo "share_guard: the tests changed the program's data folder $share (lines above)" >&2
      exit 1
    fi
    ;;
  *)
    echo "usage: share_guard.sh fingerprint|snapshot|check SHARE_DIR FINGERPRINT_FILE" >&2
    exit 2
    ;;
esac
