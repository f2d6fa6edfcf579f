"""QUARVEL.COM's code from its entry up to the processor check, read back from the image.

An 8086, 80186 or 80286 must get as far as the check and be told, so everything before it
uses 8086 instructions only; the disassembly shows it. DOSBox emulates nothing older than
a 386, so the check itself is run here on a model of the three processors' FLAGS.
"""

import argparse
import re
import subprocess
import sys
import unittest

options = None

# Prefixes an 8086 has: segment overrides, LOCK, REP.
PREFIXES_8086 = {0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xF2, 0xF3}
# One-byte opcodes an 8086 lacks: the 0Fh escape, the 80186's PUSHA to OUTS and
# immediate shifts, ENTER and LEAVE, the 386's FS, GS and size prefixes, and the
# undocumented SALC and INT1.
OPCODES_BEYOND_8086 = {0x0F, *range(0x60, 0x70), 0xC0, 0xC1, 0xC8, 0xC9, 0xD6, 0xF1}
REGISTERS_BEYOND_8086 = re.compile(r"%(e[a-d]x|e[sd]i|e[bs]p|[fg]s|cr\d|dr\d)\b")
BRANCHES = re.compile(r"^(j\w+|call|loop\w*)$")


def symbol_address(name):
    with open(options.map) as lines:
        for line in lines:
            match = re.match(r"\s*0x([0-9a-f]+)\s+%s$" % re.escape(name), line.rstrip())
            if match:
                return int(match.group(1), 16)
    raise AssertionError(f"{options.map} has no {name}")


def disassemble(path, start, stop):
    """(address, bytes, mnemonic, operands) of each instruction from start to stop."""
    output = subprocess.run(
        ["objdump", "-D", "-b", "binary", "-m", "i8086", "--adjust-vma=0x100",
         f"--start-address={start:#x}", f"--stop-address={stop:#x}", path],
        capture_output=True, text=True, check=True).stdout
    instructions = []
    for line in output.splitlines():
        match = re.match(r"\s*([0-9a-f]+):\t([0-9a-f ]+?)\s*\t(\S+)\s*(.*)$", line)
        if match:
            instructions.append((int(match.group(1), 16), bytes.fromhex(match.group(2)),
                                 match.group(3), match.group(4).strip()))
    return instructions


def beyond_8086(code, mnemonic, operands):
    """Why an instruction needs more than an 8086, or None."""
    rest = code
    while rest and rest[0] in PREFIXES_8086:
        rest = rest[1:]
    if not rest or mnemonic == "(bad)":
        return "not an instruction"
    if rest[0] in OPCODES_BEYOND_8086:
        return f"opcode {rest[0]:02X}h"
    if rest[0] in (0x8C, 0x8E) and (rest[1] >> 3 & 7) > 3:
        return "segment register FS or GS"
    if REGISTERS_BEYOND_8086.search(operands):
        return "a 386 register"
    return None


def code_up_to_the_check():
    return disassemble(options.program, 0x100, symbol_address("dos_386_code"))


class EightySixOnlyTest(unittest.TestCase):
    def test_the_rule_tells_8086_code_from_later_code(self):
        cases = [("fc", "cld", ""), ("9c", "pushf", ""), ("f6c780", "test", "$0x80,%bh"),
                 ("2ec6060000", "movb", "$0x0,%cs:0x0"), ("d1e0", "shl", "%ax"),
                 ("66bc00000000", "mov", "$0x0,%esp"), ("c1e002", "shl", "$0x2,%ax"),
                 ("6a01", "push", "$0x1"), ("60", "pusha", ""), ("8ee0", "mov", "%ax,%fs"),
                 ("0fb6c0", "movzbw", "%al,%ax"), ("c9", "leave", "")]
        verdicts = [beyond_8086(bytes.fromhex(code), mnemonic, operands) is None
                    for code, mnemonic, operands in cases]
        self.assertEqual(verdicts, [True] * 5 + [False] * 7)

    def test_only_8086_instructions_up_to_the_check(self):
        end = symbol_address("dos_386_code")
        instructions = code_up_to_the_check()
        self.assertEqual(instructions[0][0], 0x100, "DOS enters at 100h")
        self.assertIn("popf", [mnemonic for _, _, mnemonic, _ in instructions])
        for address, code, mnemonic, operands in instructions:
            why = beyond_8086(code, mnemonic, operands)
            self.assertIsNone(why, f"{address:04X}h: {mnemonic} {operands}")
            if BRANCHES.match(mnemonic):
                target = int(operands, 16)
                self.assertTrue(0x100 <= target <= end,
                                f"{address:04X}h: {mnemonic} leaves the checked code")
        first_after = disassemble(options.program, end, end + 8)[0]
        self.assertIsNotNone(beyond_8086(*first_after[1:]),
                             "the check ends where the 386 code begins")


class Processor:
    """Runs the checked code on a model of one processor: FLAGS bits 12 to 15 are always
    set on an 8086 or 80186, always clear on an 80286 in real mode, and bits 12 to 14
    are free on a 386. DOS is reduced to writing (AH=40h) and ending (AH=4Ch)."""

    FLAGS_RULES = {"8086": lambda f: f | 0xF000, "80286": lambda f: f & 0x0FFF,
                   "80386": lambda f: f & 0x7FFF}
    HALVES = {"al": ("ax", 0), "ah": ("ax", 8), "bl": ("bx", 0), "bh": ("bx", 8),
              "cl": ("cx", 0), "ch": ("cx", 8), "dl": ("dx", 0), "dh": ("dx", 8)}

    def __init__(self, kind, block_paragraphs=0x1000):
        self.rule = self.FLAGS_RULES[kind]
        self.registers = dict(ax=0, bx=0, cx=0xFF, dx=0x1000, sp=0xFFFE, cs=0x1000)
        self.flags = self.rule(0x0202)
        self.memory = {2: 0x1000 + block_paragraphs}
        self.written = b""

    def read(self, operand):
        if operand.startswith("$"):
            return int(operand[1:], 16)
        if operand.startswith("%"):
            name = operand[1:]
            if name in self.HALVES:
                register, shift = self.HALVES[name]
                return self.registers[register] >> shift & 0xFF
            return self.registers[name]
        return self.memory[int(operand, 16)]

    def write(self, operand, value):
        name = operand[1:]
        if name in self.HALVES:
            register, shift = self.HALVES[name]
            kept = self.registers[register] & ~(0xFF << shift)
            self.registers[register] = kept | (value & 0xFF) << shift
        else:
            self.registers[name] = value & 0xFFFF

    def push(self, value):
        self.registers["sp"] -= 2
        self.memory[self.registers["sp"]] = value

    def pop(self):
        value = self.memory[self.registers["sp"]]
        self.registers["sp"] += 2
        return value

    def set_result(self, value, width, carry=False):
        mask = (1 << width) - 1
        self.flags &= ~0x41
        self.flags |= (0x40 if value & mask == 0 else 0) | (1 if carry else 0)

    def run(self, program, end):
        """'386' on reaching the 386 code, else (exit code, text written)."""
        with open(program, "rb") as file:
            image = file.read()
        instructions = code_up_to_the_check()
        # Each instruction's mnemonic, operands and the address that follows it.
        code = {address: (mnemonic, operands.split(","), following[0])
                for (address, _, mnemonic, operands), following
                in zip(instructions, instructions[1:] + [(end,)])}
        address = 0x100
        while address != end:
            mnemonic, operands, following = code[address]
            jumps = {"jmp": True, "jb": self.flags & 1, "jae": not self.flags & 1,
                     "je": self.flags & 0x40, "jne": not self.flags & 0x40}
            if mnemonic in jumps:
                address = int(operands[0], 16) if jumps[mnemonic] else following
                continue
            width = 8 if operands[-1] in [f"%{half}" for half in self.HALVES] else 16
            if mnemonic in ("mov", "movw", "movb"):
                self.write(operands[1], self.read(operands[0]))
            elif mnemonic in ("sub", "cmp"):
                a, b = self.read(operands[1]), self.read(operands[0])
                self.set_result(a - b, width, carry=a < b)
                if mnemonic == "sub":
                    self.write(operands[1], a - b)
            elif mnemonic in ("and", "or", "test"):
                a, b = self.read(operands[1]), self.read(operands[0])
                result = a | b if mnemonic == "or" else a & b
                self.set_result(result, width)
                if mnemonic != "test":
                    self.write(operands[1], result)
            elif mnemonic == "push":
                self.push(self.read(operands[0]))
            elif mnemonic == "pop":
                self.write(operands[0], self.pop())
            elif mnemonic == "pushf":
                self.push(self.flags)
            elif mnemonic == "popf":
                self.flags = self.rule(self.pop())
            elif mnemonic == "cld":
                self.flags &= ~0x400
            elif mnemonic == "int" and self.registers["ax"] >> 8 == 0x40:
                start = self.registers["dx"] - 0x100
                self.written += image[start:start + self.registers["cx"]]
            elif mnemonic == "int" and self.registers["ax"] >> 8 == 0x4C:
                return self.registers["ax"] & 0xFF, self.written
            else:
                raise AssertionError(f"{address:04X}h: {mnemonic} is not modelled")
            address = following
        return "386"


class ProcessorCheckTest(unittest.TestCase):
    def test_on_each_processor(self):
        end = symbol_address("dos_386_code")
        too_old = (1, b"QUARVEL: needs an 80386 or later\r\n")
        for kind, expected in (("8086", too_old), ("80286", too_old), ("80386", "386")):
            with self.subTest(kind):
                self.assertEqual(Processor(kind).run(options.program, end), expected)
        with self.subTest("too little memory comes first"):
            small = Processor("8086", block_paragraphs=0x100)
            self.assertEqual(small.run(options.program, end), (1, b"QUARVEL: not enough memory\r\n"))


def main():
    global options
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--map", required=True)
    options, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
