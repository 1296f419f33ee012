#!/usr/bin/env python3
"""tools/web/asyncify_only.py on a small program: which functions it lists
for Asyncify to instrument, each case a way a call can reach the sleep."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(__file__), '..', '..', 'tools', 'web', 'asyncify_only.py')

# The table: 1 $sleeper, 2 $waker (both (i32) -> none), 3 $idle (i32, i32)
# -> none, 4 $also\2esleeps (i32) -> none, 5 $handler (i32) -> none.
PROGRAM = r'''(module
 (type $i32_=>_none (func (param i32)))
 (type $i32_i32_=>_none (func (param i32 i32)))
 (import "a" "a" (func $sleep (param f64)))
 (import "a" "b" (func $invoke_vi (param i32 i32)))
 (export "b" (func $main))
 (export "c" (func $page_call))
 (elem (i32.const 1) $sleeper $waker $idle $also\2esleeps $handler)
 (func $main
  (call $through_virtual (i32.const 0))
 )
 (func $sleeper (param $0 i32)
  (call $sleep (f64.const 1))
 )
 (func $waker (param $0 i32)
  (nop)
 )
 (func $idle (param $0 i32) (param $1 i32)
  (nop)
 )
 (func $also\2esleeps (param $0 i32)
  (call $sleeper (local.get $0))
 )
 (func $handler (param $0 i32)
  (nop)
 )
 (func $through_virtual (param $0 i32)
  (call_indirect (type $i32_=>_none)
   (local.get $0)
   (local.get $0)
  )
 )
 (func $other_type (param $0 i32)
  (call_indirect (type $i32_i32_=>_none)
   (local.get $0)
   (local.get $0)
   (local.get $0)
  )
 )
 (func $invokes_waker (param $0 i32)
  (call $invoke_vi
   (i32.const 2)
   (local.get $0)
  )
 )
 (func $invokes_sleeper (param $0 i32)
  (call $invoke_vi
   (i32.const 1)
   (local.get $0)
  )
 )
 (func $invokes_computed (param $0 i32)
  (call $invoke_vi
   (local.get $0)
   (local.get $0)
  )
 )
 (func $system_new (param $0 i32)
  (call_indirect (type $i32_=>_none)
   (local.get $0)
   (local.get $0)
  )
 )
 (func $page_call (param $0 i32)
  (call $sleeper (local.get $0))
 )
)
'''

LINK_MAP = '''     VA     OFF     SIZE ALIGN OUT     IN      SYMBOL
       -     1188    2f2cc CODE
       -     1196       e7         CMakeFiles/game.dir/main.cpp.o:(main)
       -     1196       e7                 main
       -     2000       10         /sysroot/lib/libc++.a(new.o):(system_new)
       -     2000       10                 system_new
'''


def listed(program=PROGRAM):
    with tempfile.TemporaryDirectory() as folder:
        paths = [os.path.join(folder, name) for name in ('p.wat', 'link.map', 'list')]
        for path, text in zip(paths, (program, LINK_MAP)):
            with open(path, 'w', encoding='utf-8') as file:
                file.write(text)
        done = subprocess.run([sys.executable, TOOL, paths[0], paths[1], '/sysroot', 'sleep', paths[2]],
                              capture_output=True, text=True)
        if done.returncode != 0:
            return done.stderr
        with open(paths[2], encoding='utf-8') as file:
            return set(file.read().split('\n')) - {''}


class AsyncifyOnly(unittest.TestCase):
    def test_each_way_to_the_sleep(self):
        got = listed()
        cases = [
            ('calls the sleep', 'sleeper', True),
            ('calls a function that does', 'also*sleeps', True),
            ('an indirect call of a sleeping type', 'through_virtual', True),
            ('the entry, calling that', 'main', True),
            ('an invoke of a sleeping function by its index', 'invokes_sleeper', True),
            ('an invoke of a computed index, of a sleeping type', 'invokes_computed', True),
            ('an invoke of a function that does not sleep', 'invokes_waker', False),
            ('an indirect call of a type no sleeping function has', 'other_type', False),
            ('the system library\'s indirect call', 'system_new', False),
            ('the page\'s call into the program', 'page_call', False),
            ('the sleep itself, an import', 'sleep', False),
        ]
        for why, function, wanted in cases:
            with self.subTest(why):
                self.assertEqual(function in got, wanted)

    def test_the_stubs_between_and_binaryens_own_are_always_listed(self):
        self.assertTrue({'legalfunc$invoke_*', 'dynCall_*', 'legalstub$dynCall_*', 'byn$*'} <= listed())

    def test_a_program_without_the_sleep_is_an_error(self):
        self.assertIn('imports no sleep', listed(PROGRAM.replace('$sleep', '$rest')))


if __name__ == '__main__':
    unittest.main()
