# bash completion for vantro-cli
_vantro_cli() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  local options="--add --no-add --size --no-size --date --no-date --modify-window --content --remove --no-remove
    --empty-folders --name --ext --skip-hidden --exclude --exclude-from --one-file-system -x
    --no-attributes --no-hard-links --no-xattrs --recycle --ignore-protection
    --own-copy --buffer --mkdir --delete-first --no-fsync --fsync --ask --yes -y --dry-run -n --no-log --log-changes-only
    --max-delete --allow-empty-source
    --quiet -q --verbose -v --json --help -h --version"
  case $prev in
    --date)
      mapfile -t COMPREPLY < <(compgen -W "any older newer -1min -2min -5min -10min -30min +1min +2min +5min +10min +30min" -- "$cur")
      return ;;
    --content)
      mapfile -t COMPREPLY < <(compgen -W "md4 md5 sha1 xxh128" -- "$cur")
      return ;;
    --modify-window | --name | --ext | --buffer | --max-delete | --exclude)
      return ;;
    --exclude-from)
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      compopt -o filenames 2>/dev/null
      return ;;
  esac
  local word command=""
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    case $word in analyze | sync) command=$word; break ;; esac
  done
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  elif [[ -z $command ]]; then
    mapfile -t COMPREPLY < <(compgen -W "analyze sync" -- "$cur")
  else
    # Folders, and task files.
    mapfile -t COMPREPLY < <(compgen -d -- "$cur"; compgen -f -X '!*.@(vtrt|vtrta|VTRT|VTRTA)' -- "$cur")
    compopt -o filenames 2>/dev/null
  fi
}
complete -F _vantro_cli vantro-cli
