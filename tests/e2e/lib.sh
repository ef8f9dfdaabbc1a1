# What the end-to-end scripts share (sourced): failures, a fresh user, script templates, an X
# display with or without openbox. The caller sets BIN, DEMO, SCRIPTS and OUT.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
rm -rf "$OUT"
mkdir -p "$OUT"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A fresh user: settings, state, data and runtime folders of its own.
fresh_user() {
  local u=$OUT/$1
  rm -rf "$u"
  mkdir -p "$u"
  export VLS_USER_REGISTRY=$u/registry.reg VLS_STATE_DIR=$u/state VLS_DATA_DIR=$u/data \
    VLS_CONFIG_DIR=$u/config VLS_RUNTIME_DIR=$u/run VLS_MESSAGE_LOG=$u/messages.log VLS_MSGBOX_REPONSES=1
  unset VLS_HEADLESS
  [ "${2:-}" = "noprofile" ] || "$BIN/mkprofile" Ver35 "${3:-$DEMO}" >/dev/null
}

# Expands the script template for an output folder: @OUT@ is where shots go.
make_script() { sed "s|@OUT@|$2|g" "$SCRIPTS/$1" > "$2/script.txt"; echo "$2/script.txt"; }

XVFB_PID= WM_PID=
start_x() {  # start_x WxH WM(yes|no)
  local n=$((70 + RANDOM % 100))
  while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  export DISPLAY=:$n
  Xvfb "$DISPLAY" -screen 0 "${1}x24" -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  if [ "$2" = yes ]; then
    openbox >/dev/null 2>&1 &
    WM_PID=$!
    sleep 0.5
  fi
}
stop_x() {
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  WM_PID= XVFB_PID=
  unset DISPLAY
}

have_x=yes
command -v Xvfb >/dev/null && command -v openbox >/dev/null && command -v compare >/dev/null || have_x=no
[ $have_x = yes ] || echo "SKIP: Xvfb, openbox or ImageMagick missing: only the headless runs"
