# Start-up and interrupt entries of QUARVEL.COM. DOS enters at 100h with CS, DS, ES
# and SS all at the program segment prefix, whose command tail is at 80h.

	.code16

	.section .text.start, "ax"
	.globl _start
_start:
	cld
	# DOS may start a .COM with SP=FFFEh even in a block far smaller than 64 KiB,
	# where the stack would lie past the block, perhaps in video memory: nothing is
	# pushed until SP is known to lie inside the block.
	movw 2, %ax                   # the PSP's first segment past the block...
	movw %cs, %bx
	subw %bx, %ax                 # ...gives the block's size in paragraphs
	cmpw $__program_paragraphs, %ax
	jb not_enough_memory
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

# Too little memory for the variables and the stack: one line on standard error,
# which is the screen even when the output is redirected, and exit code 1, before
# the console or the display is touched.
not_enough_memory:
	movw $0x100, %sp              # the PSP's command tail lies inside any block
	movw $0x4000, %ax
	movw $2, %bx
	movw $not_enough_memory_length, %cx
	movw $not_enough_memory_text, %dx
	int $0x21
	movw $0x4C01, %ax
	int $0x21

	.section .rodata
not_enough_memory_text:
	.ascii "QUARVEL: not enough memory\r\n"
	.set not_enough_memory_length, . - not_enough_memory_text

	.text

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
