#!/usr/bin/env bash
# Installs what is missing, builds, and starts Ravelune (optionally with a
# database file). With no display, the program runs on a virtual one.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
# Only what the program needs: it, and the utility library it hosts.
build Ravelune velloyocx
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/Ravelune" "$@"
fi
exec "$BUILD/Ravelune" "$@"
