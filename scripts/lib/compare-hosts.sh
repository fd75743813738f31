# Sourced by the scripts that compare this tree's host with another revision's: each defines
# `through HOST_BUILD FILE` (what one host does with one file, printed as one block) and sets
# `old`, `new` (the two builds) and `work` (its scratch folder).

compareOne() {  # FILE: names it when the two hosts' blocks differ
  if ! cmp -s <(through "$old" "$1") <(through "$new" "$1"); then echo "$1"; fi
}

# Runs every file listed in INPUTS (one a line) through both hosts, JOBS at a time, and names
# those that differ; SAME says what was the same when none does. Fails when any differs.
compare_through_both() {  # INPUTS JOBS SAME
  export -f through compareOne
  export old new work
  xargs -d '\n' -P "$2" -n 1 bash -c 'compareOne "$0"' <"$1" >"$work/differ"
  if [ -s "$work/differ" ]; then
    echo "  $(wc -l <"$work/differ") DIFFER:"
    sed 's/^/    /' "$work/differ"
    return 1
  fi
  echo "  all the same: $3"
}
