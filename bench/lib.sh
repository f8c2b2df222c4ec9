# Sourced by the whole-run benchmarks. make_source <folder> <count> <size or MIN-MAX> <seed>
# [sample_source options]: a source signed by the benchmark's signing set ($pki), written by
# $generator, made again only when its count, size or seed changed (a script passes the same options
# to every source of one folder).
make_source() {
  local folder=$1 count=$2 size=$3 seed=$4
  shift 4
  local spec="$count $size $seed"
  if [ "$(cat "$folder/.spec" 2>/dev/null)" != "$spec" ]; then
    rm -rf "$folder"
    local sizes=(--size "$size")
    [[ $size == *-* ]] && sizes=(--sizes "$size")
    echo "== generating $count files ($size bytes) in $folder"
    "$generator" --out "$folder" --count "$count" "${sizes[@]}" --seed "$seed" --sign "$pki" "$@" >/dev/null
    echo "$spec" >"$folder/.spec"
  fi
}
