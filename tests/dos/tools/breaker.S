# BREAKER.COM: stays resident and does what DOSBox 0.74 never does. F12 does what
# the BIOS does for Ctrl+Break: empty the keyboard buffer, leave a keystroke of code
# 0 in it and call INT 1Bh. F11 does what DOS does when it finds a Ctrl+C during a
# call: the next read through INT 21h, AH=3Fh, calls INT 23h first. Both keys are
# otherwise handled as usual.

	.code16
	.section .text.start, "ax"
	.globl _start
_start:
	jmp install

old_keyboard_handler:
	.word 0, 0
old_dos_handler:
	.word 0, 0
scan_code:
	.byte 0
control_c_pending:
	.byte 0

# INT 09h: the keyboard's interrupt.
on_keyboard:
	pushw %ax
	inb $0x60, %al
	movb %al, %cs:scan_code
	popw %ax
	pushf
	lcall *%cs:old_keyboard_handler
	cmpb $0x57, %cs:scan_code      # F11 went down
	jne not_f11
	movb $1, %cs:control_c_pending
not_f11:
	cmpb $0x58, %cs:scan_code      # F12 went down
	jne done
	movb $0, %cs:scan_code
	pushw %ax
	pushw %cx
empty_buffer:
	movb $0x01, %ah
	int $0x16
	jz buffer_empty
	xorb %ah, %ah
	int $0x16
	jmp empty_buffer
buffer_empty:
	movb $0x05, %ah                # a keystroke of code 0
	xorw %cx, %cx
	int $0x16
	int $0x1b
	popw %cx
	popw %ax
done:
	iret

# INT 21h: DOS, with a Ctrl+C found during a read when one is pending.
on_dos:
	cmpb $0x3F, %ah
	jne to_dos
	cmpb $0, %cs:control_c_pending
	je to_dos
	movb $0, %cs:control_c_pending
	int $0x23
to_dos:
	ljmp *%cs:old_dos_handler

# Everything from here on is given back to DOS once the handler is in place.
install:
	movw $0x3509, %ax
	int $0x21
	movw %bx, old_keyboard_handler
	movw %es, old_keyboard_handler + 2
	movw $0x2509, %ax
	movw $on_keyboard, %dx
	int $0x21
	movw $0x3521, %ax
	int $0x21
	movw %bx, old_dos_handler
	movw %es, old_dos_handler + 2
	movw $0x2521, %ax
	movw $on_dos, %dx
	int $0x21
	movw $((install - _start + 0x100 + 15) / 16), %dx
	movw $0x3100, %ax              # ends, keeping the handler resident
	int $0x21
