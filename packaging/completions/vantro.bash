# bash completion for vantro (the window): a task file, then "run"
_vantro() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  if [[ $COMP_CWORD -eq 2 && ${COMP_WORDS[1]} == *.[vV][tT][rR][tT] ]]; then
    mapfile -t COMPREPLY < <(compgen -W "run" -- "$cur")
  elif [[ $COMP_CWORD -eq 1 ]]; then
    mapfile -t COMPREPLY < <(compgen -d -- "$cur"; compgen -f -X '!*.@(vtrt|vtrta|VTRT|VTRTA)' -- "$cur")
    compopt -o filenames 2>/dev/null
  fi
}
complete -F _vantro vantro
