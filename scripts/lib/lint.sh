# shellcheck shell=bash
# The scripts' own checks: shellcheck on every shell script, pyflakes on
# every Python file (the lint stage of scripts/test.sh).

# quarble_shell_files: the shell scripts, by name (*.sh) or by their "#!"
# line, relative to the top folder.
quarble_shell_files() {
  local f
  (cd "$QUARBLE_ROOT" && find scripts tests .ci cmake packaging -type f | sort) | while read -r f; do
    case "${f##*/}" in
      *.sh) echo "$f" ;;
      *.*) ;;
      *) head -n 1 "$QUARBLE_ROOT/$f" 2>/dev/null | grep -Eq '^#!.*[/ ](ba)?sh$' && echo "$f" ;;
    esac
  done
  return 0
}

# quarble_python_files: the Python files, relative to the top folder.
quarble_python_files() {
  (cd "$QUARBLE_ROOT" && find scripts tests cmake -type f -name '*.py' | sort)
}

# quarble_lint: both checks; says what each found and fails on any finding.
quarble_lint() {
  local shell=() python=() rc=0
  mapfile -t shell < <(quarble_shell_files)
  mapfile -t python < <(quarble_python_files)
  (cd "$QUARBLE_ROOT" && shellcheck "${shell[@]}") || rc=1
  (cd "$QUARBLE_ROOT" && /usr/bin/python3 -m pyflakes "${python[@]}") || rc=1
  if [ "$rc" -eq 0 ]; then
    echo "lint: ${#shell[@]} shell scripts and ${#python[@]} Python files, no findings" >&2
  else
    echo "lint: findings above" >&2
  fi
  return "$rc"
}
