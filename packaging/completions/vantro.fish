# fish completion for vantro (the window): a task file, then "run"
complete -c vantro -f
complete -c vantro -n '__fish_is_nth_token 1' -k -a '(__fish_complete_suffix .vtrt .vtrta)' -d 'Task file'
complete -c vantro -n '__fish_is_nth_token 2' -a run -d 'Synchronize the task unattended, then close'
