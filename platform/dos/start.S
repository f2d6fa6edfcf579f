# Start-up and interrupt entries of QUARVEL.COM. DOS enters at 100h with CS, DS, ES
# and SS all at the program segment prefix, whose command tail is at 80h.

	.code16

	.section .text.start, "ax"
	.globl _start
_start:
	cld
	# Up to dos_386_code only 8086 instructions, so that an older processor gets as
	# far as the check and is told; g++ -m16 emits 386 code everywhere else.
	# DOS may start a .COM with SP=FFFEh even in a block far smaller than 64 KiB,
	# where the stack would lie past the block, perhaps in video memory: nothing is
	# pushed until SP is known to lie inside the block.
	movw 2, %ax                   # the PSP's first segment past the block...
	movw %cs, %bx
	subw %bx, %ax                 # ...gives the block's size in paragraphs
	cmpw $__program_paragraphs, %ax
	jb not_enough_memory
	movw $__stack_top, %sp
	# The processor, by what it lets POPF do to FLAGS: bit 15 is always set on an
	# 8086 or 80186, and bits 12 to 14 are always clear on an 80286 in real mode.
	pushf
	popw %bx                      # FLAGS as found
	testb $0x80, %bh
	jnz too_old
	movw %bx, %ax
	orb $0x70, %ah
	pushw %ax
	popf
	pushf
	popw %ax
	pushw %bx
	popf
	testb $0x70, %ah
	jnz dos_386_code

# Two ways out before the console or the display is touched: one line on the
# standard error, which is the screen even when the output is redirected, and exit
# code 1.
too_old:
	movw $too_old_text, %dx
	movw $too_old_length, %cx
	jmp say_and_end
not_enough_memory:
	movw $0x100, %sp              # the PSP's command tail lies inside any block
	movw $not_enough_memory_text, %dx
	movw $not_enough_memory_length, %cx
say_and_end:
	movw $0x4000, %ax
	movw $2, %bx
	int $0x21
	movw $0x4C01, %ax
	int $0x21

	.globl dos_386_code
dos_386_code:
	movl $__stack_top, %esp       # compiled code addresses the stack through ESP
	movw $__bss_start, %di        # DOS leaves memory past the image as it was
	movw $__bss_end, %cx
	subw %di, %cx
	xorb %al, %al
	rep stosb
	movzbl 0x80, %eax             # the command tail: its length byte...
	pushl %eax
	pushl $0x81                   # ...and its text
	calll dos_main                # never returns

	.section .rodata
not_enough_memory_text:
	.ascii "QUARVEL: not enough memory\r\n"
	.set not_enough_memory_length, . - not_enough_memory_text
too_old_text:
	.ascii "QUARVEL: needs an 80386 or later\r\n"
	.set too_old_length, . - too_old_text

	.text

# INT 09h, the keyboard: notes Esc going down from the scan code, then lets the BIOS
# handle it as usual. Only a press counts: a held key repeats its code. The scan code
# is read here, before the BIOS acknowledges it, as nothing else (a PS/2 mouse's
# bytes) can have taken its place in the controller yet. The BIOS's handler is the
# first vector saved (main.cpp).
	.globl dos_on_keyboard
dos_on_keyboard:
	pushw %ax
	inb $0x60, %al
	cmpb $0x81, %al               # Esc went up
	jne 1f
	movb $0, %cs:dos_escape
1:	cmpb $0x01, %al               # Esc went down...
	jne 2f
	cmpb %al, %cs:dos_escape      # ...and was up
	je 2f
	movb %al, %cs:dos_escape
	movb %al, %cs:dos_escape + 1
2:	popw %ax
	ljmp *%cs:dos_saved_vectors

# INT 1Bh, Ctrl+Break: only noted; the viewer answers it after its next text.
	.globl dos_on_break
dos_on_break:
	movb $1, %cs:dos_break_noted
	iret

# INT 24h, critical error: the failing call fails, and nobody is asked
# "Abort, Retry, Fail?".
	.globl dos_on_critical_error
dos_on_critical_error:
	movb $3, %al
	iret

# INT 23h, Ctrl+C seen by DOS during a call: the program ends at once with 255.
	.globl dos_on_control_c
dos_on_control_c:
	movb $255, %al
	jmp abandon

# INT 00h, division error: it cannot be resumed, so the program ends with 1.
	.globl dos_on_division_error
dos_on_division_error:
	movb $1, %al

# Ends the program with the exit code in AL from inside an interrupt, where only
# CS and SS are known to be the program's.
abandon:
	movw %cs, %bx
	movw %bx, %ds
	movw %bx, %es
	cld
	movzwl %sp, %esp
	movzbl %al, %eax
	pushl %eax
	calll dos_abandon             # never returns
