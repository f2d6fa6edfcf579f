# Start-up and interrupt entries of QUARVEL.COM. DOS enters at 100h with CS, DS, ES
# and SS all at the program segment prefix, whose command tail is at 80h.

	.code16

	.section .text.start, "ax"
	.globl _start
_start:
	cld
	movzwl %sp, %esp              # compiled code addresses the stack through ESP
	movw $__bss_start, %di        # DOS leaves memory past the image as it was
	movw $__bss_end, %cx
	subw %di, %cx
	xorb %al, %al
	rep stosb
	movzbl 0x80, %eax             # the command tail: its length byte...
	pushl %eax
	pushl $0x81                   # ...and its text
	calll dos_main                # never returns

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
