# BREAKER.COM: stays resident and makes F12 do what the BIOS does for Ctrl+Break,
# which DOSBox 0.74 never does: empty the keyboard buffer, leave a keystroke of code
# 0 in it and call INT 1Bh. F12 is otherwise handled as usual first.

	.code16
	.section .text.start, "ax"
	.globl _start
_start:
	jmp install

old_keyboard_handler:
	.word 0, 0
scan_code:
	.byte 0

# INT 09h: the keyboard's interrupt.
on_keyboard:
	pushw %ax
	inb $0x60, %al
	movb %al, %cs:scan_code
	popw %ax
	pushf
	lcall *%cs:old_keyboard_handler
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

# Everything from here on is given back to DOS once the handler is in place.
install:
	movw $0x3509, %ax
	int $0x21
	movw %bx, old_keyboard_handler
	movw %es, old_keyboard_handler + 2
	movw $0x2509, %ax
	movw $on_keyboard, %dx
	int $0x21
	movw $((install - _start + 0x100 + 15) / 16), %dx
	movw $0x3100, %ax              # ends, keeping the handler resident
	int $0x21
