# shellcheck shell=bash
# --help for the scripts: the comment at the top of a script is its usage.

# quarble_usage FILE: FILE's opening comment (the lines after the "#!" line
# up to the first that is not a comment), without the comment marks.
quarble_usage() {
  awk 'NR == 1 && /^#!/ { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$1"
}

# quarble_answer_help FILE [FIRST-ARGUMENT]: prints FILE's usage and ends the
# script with status 0 when the argument is -h or --help.
quarble_answer_help() {
  case "${2:-}" in
    -h | --help) quarble_usage "$1"; exit 0 ;;
  esac
  return 0
}
