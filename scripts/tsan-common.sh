# Sourced by the scripts/tsan-*.sh runners: compiles "${sources[@]}" with "${flags[@]}"
# into $out/obj, $jobs at a time, links them with the normal build's platform runtime
# and the given pkg-config libraries into $out/$1, and runs it under ThreadSanitizer.
tsan_build_and_run() {
  local name=$1
  shift
  printf '%s\n' "${sources[@]}" | xargs -P "${jobs#-j}" -I{} sh -c \
    'out=$0; src=$1; shift; o="$out/obj/$(echo "$src" | tr / _).o"; g++ "$@" -c "$src" -o "$o"' \
    "$out" {} "${flags[@]}"
  g++ -fsanitize=thread -o "$out/$name" "$out"/obj/*.o build/platform/libplatform_rtl.a \
    $(pkg-config --libs "$@") -lgtest -ldl -lpthread
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$out/$name"
}
