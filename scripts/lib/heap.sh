# shellcheck shell=bash
# The C library's heap settings of the programs a script starts.

# Raises the C library's heap trimming for the programs a script starts, as
# the native program does for itself at start (Wine's Unix side cannot), so
# that a score repeats; the run header then says "heap: pinned". A caller
# that chose (QUARBLE_HEAP=default, or a heap variable of its own) is left
# as it is. 32-bit Wine is left at the defaults: its figures did not move
# with any heap setting, and a top pad can stop it from starting at all
# (quarble_heap_warning).
quarble_pin_heap() {
  local v
  [ "${QUARBLE_HEAP:-}" = default ] && return 0
  [ "${QUARBLE_ARCH:-}" = win32 ] && return 0
  for v in MALLOC_TRIM_THRESHOLD_ MALLOC_TOP_PAD_ MALLOC_MMAP_THRESHOLD_ MALLOC_MMAP_MAX_ \
           MALLOC_ARENA_MAX MALLOC_ARENA_TEST MALLOC_PERTURB_ MALLOC_CHECK_ GLIBC_TUNABLES; do
    [ -n "${!v+x}" ] && return 0
  done
  export MALLOC_TRIM_THRESHOLD_=1073741824 MALLOC_TOP_PAD_=67108864
}

# 32-bit Wine maps its shared user data at a fixed address a little above
# the brk heap, which starts up to 32 MiB above the loader at random: a top
# pad that lets the first allocation reach that address stops Wine before
# the program starts ("failed to map the shared user data"). Room seen: 15
# to 47 MiB, so a pad of 15 MiB or more fails some of the time.
QUARBLE_WIN32_TOP_PAD_LIMIT=15728640

# The caller's top pad in bytes (MALLOC_TOP_PAD_, or glibc.malloc.top_pad in
# GLIBC_TUNABLES), or nothing.
quarble_top_pad() {
  local pad=${MALLOC_TOP_PAD_:-}
  if [ -n "${GLIBC_TUNABLES:-}" ]; then
    local tunable
    tunable=$(tr ':' '\n' <<<"$GLIBC_TUNABLES" | sed -n 's/^glibc\.malloc\.top_pad=//p' | tail -n 1)
    [ -n "$tunable" ] && pad=$tunable
  fi
  # glibc reads the leading digits; a value it cannot read is no pad.
  [[ "$pad" =~ ^[0-9]+ ]] && echo "$((10#${BASH_REMATCH[0]:0:12}))"
  return 0
}

# quarble_heap_warning: says, before the program starts, when 32-bit Wine
# may not start with the heap the caller set; the setting itself is left.
quarble_heap_warning() {
  [ "${QUARBLE_ARCH:-}" = win32 ] || return 0
  local pad
  pad=$(quarble_top_pad)
  if [ -z "$pad" ] || [ "$pad" -lt "$QUARBLE_WIN32_TOP_PAD_LIMIT" ]; then return 0; fi
  echo "warning: a heap top pad of $pad bytes (MALLOC_TOP_PAD_ or GLIBC_TUNABLES) can stop 32-bit" \
       "Wine from starting: it needs less than $QUARBLE_WIN32_TOP_PAD_LIMIT (15 MiB); left as set" >&2
}

