! Prints the table of record I/O cases for tests/golden/recio_cases.txt.
! Every case runs through the Fortran run-time's own formatted and
! list-directed I/O, so the table holds what that run-time reads and writes.
!
! Table layout, one line each:
!   case NAME                  a new case; input records and steps follow
!   in "TEXT"                  an input record (the text between the first and last ")
!   read "FMT"                 a read from the records of the case
!   sread "FMT"                a read from an internal file, the case's single record
!   write "FMT"                a write to a sequential file
!   swrite LEN "FMT"           a write to an internal file of LEN characters
!   i N / d X / f X / c LEN "TEXT"
!                              a list item: integer, REAL*8, REAL*4 (printed as
!                              its exact REAL*8 value), character of LEN.
!                              After a read: the item's value after the read,
!                              the items starting from the sentinels below.
!                              Before a write: the value written.
!   result ok|eof|conversion   the outcome of the step
!   out "TEXT"                 a record the write produced
!   end                        end of the case
! Read sentinels: integer -999999, reals -999999.0, characters all "#".
module cases
  implicit none
  integer, parameter :: dp = kind(1.0d0)
  integer, parameter :: uin = 10, uout = 11
  integer :: iv(10), ios
  real(dp) :: dv(10)
  real :: fv(10)
  character(len=5) :: cv(3)
  character(len=200) :: cur
contains
  subroutine newcase(name)
    character(len=*), intent(in) :: name
    write(*,'(2a)') 'case ', name
  end subroutine

  ! The input records of a read case, written to a scratch file.
  subroutine records(a, b, c, d)
    character(len=*), intent(in), optional :: a, b, c, d
    open(uin, status='scratch', form='formatted')
    if (present(a)) call rec(a)
    if (present(b)) call rec(b)
    if (present(c)) call rec(c)
    if (present(d)) call rec(d)
    rewind(uin)
  end subroutine

  subroutine rec(s)
    character(len=*), intent(in) :: s
    write(*,'(3a)') 'in "', s, '"'
    write(uin,'(a)') s
  end subroutine

  subroutine reset()
    iv = -999999
    dv = -999999.0_dp
    fv = -999999.0
    cv = '#####'
  end subroutine

  subroutine rstep(fmt)
    character(len=*), intent(in) :: fmt
    cur = fmt
    write(*,'(3a)') 'read "', fmt, '"'
    call reset()
  end subroutine

  subroutine sstep(fmt, line)
    character(len=*), intent(in) :: fmt, line
    cur = fmt
    write(*,'(3a)') 'in "', line, '"'
    write(*,'(3a)') 'sread "', fmt, '"'
    call reset()
  end subroutine

  subroutine wstep(fmt)
    character(len=*), intent(in) :: fmt
    cur = fmt
    write(*,'(3a)') 'write "', fmt, '"'
    open(uout, status='scratch', form='formatted')
  end subroutine

  subroutine pi(v)
    integer, intent(in) :: v
    write(*,'(a,i0)') 'i ', v
  end subroutine

  subroutine pd(v)
    real(dp), intent(in) :: v
    write(*,'(a,es26.17e3)') 'd ', v
  end subroutine

  subroutine pf(v)
    real, intent(in) :: v
    write(*,'(a,es26.17e3)') 'f ', real(v, dp)
  end subroutine

  subroutine pc(v)
    character(len=*), intent(in) :: v
    write(*,'(a,i0,3a)') 'c ', len(v), ' "', v, '"'
  end subroutine

  ! Every item of an array, in order.
  subroutine pis(v)
    integer, intent(in) :: v(:)
    integer :: i
    do i = 1, size(v)
      call pi(v(i))
    end do
  end subroutine

  subroutine pds(v)
    real(dp), intent(in) :: v(:)
    integer :: i
    do i = 1, size(v)
      call pd(v(i))
    end do
  end subroutine

  subroutine result()
    if (ios == 0) then
      write(*,'(a)') 'result ok'
    else if (ios < 0) then
      write(*,'(a)') 'result eof'
    else
      write(*,'(a)') 'result conversion'
    end if
  end subroutine

  subroutine endread()
    close(uin)
    write(*,'(a)') 'end'
  end subroutine

  ! The records a write produced, read back with their exact lengths.
  subroutine endwrite()
    character(len=400) :: buf
    integer :: n, st
    call result()
    rewind(uout)
    do
      read(uout, '(a)', advance='no', size=n, iostat=st) buf
      if (is_iostat_end(st)) exit
      write(*,'(3a)') 'out "', buf(1:n), '"'
    end do
    close(uout)
    write(*,'(a)') 'end'
  end subroutine
  ! A case of one read of n integers (kind 'i') or n reals (kind 'd') from
  ! the records given; fmt '*' makes it list-directed.
  subroutine readcase(name, fmt, kind, n, a, b, c, d)
    character(len=*), intent(in) :: name, fmt
    character, intent(in) :: kind
    integer, intent(in) :: n
    character(len=*), intent(in), optional :: a, b, c, d
    call newcase(name)
    call records(a, b, c, d)
    call rstep(fmt)
    if (kind == 'i' .and. fmt == '*') read(uin, *, iostat=ios) iv(1:n)
    if (kind == 'i' .and. fmt /= '*') read(uin, cur, iostat=ios) iv(1:n)
    if (kind == 'd' .and. fmt == '*') read(uin, *, iostat=ios) dv(1:n)
    if (kind == 'd' .and. fmt /= '*') read(uin, cur, iostat=ios) dv(1:n)
    call result()
    if (kind == 'i') call pis(iv(1:n))
    if (kind == 'd') call pds(dv(1:n))
    call endread()
  end subroutine
end module cases

program oracle
  use cases
  use, intrinsic :: ieee_arithmetic
  implicit none
  character(len=200) :: msg
  character(len=20) :: short
  character(len=:), allocatable :: line
  real(dp) :: x
  real :: y

  ! ---------------- formatted reads ----------------
  call newcase('read_basic')
  call records('   1   2   3  123456    1.5')
  call rstep('(3i4,2f8.2)')
  read(uin, cur, iostat=ios) iv(1:3), dv(1:2)
  call result(); call pis(iv(1:3)); call pds(dv(1:2))
  call endread()

  call newcase('read_reversion')
  call records('   1   2   3  123456    1.5', '   4   5   6   78.25  -0.125')
  call rstep('(3i4,2f8.2)')
  read(uin, cur, iostat=ios) iv(1:3), dv(1:2), iv(4:6), dv(3:4)
  call result(); call pis(iv(1:3)); call pds(dv(1:2))
  call pis(iv(4:6)); call pds(dv(3:4))
  call endread()

  call newcase('read_upper_case')
  call records('   7   8   9    1.25   -2.50')
  call rstep('(3I4,2F8.2)')
  read(uin, cur, iostat=ios) iv(1:3), dv(1:2)
  call result(); call pis(iv(1:3)); call pds(dv(1:2))
  call endread()

  call readcase('read_i_blanks', '(3i5)', 'i', 3, '       1 2 -1 0')
  call readcase('read_bz_bn', '(bz,i5,bn,i5)', 'i', 2, '  1 2  1 2')

  call newcase('read_exponent_forms')
  call records('   1.5E2   1.5D2   1.5+2', '  1.5e-1 -1.5d+1   -15-1')
  call rstep('(3f8.0)')
  read(uin, cur, iostat=ios) dv(1:3)
  call result(); call pds(dv(1:3))
  call rstep('(3f8.0)')
  read(uin, cur, iostat=ios) dv(1:3)
  call result(); call pds(dv(1:3))
  call endread()

  call newcase('read_implied_decimal')
  call records('  123456    -125     12345   12345E1     12345', '   1.5', '   1234567')
  call rstep('(2f8.2,e10.3,d10.3,g10.3)')
  read(uin, cur, iostat=ios) dv(1:5)
  call result(); call pds(dv(1:5))
  call rstep('(f8.3)')
  read(uin, cur, iostat=ios) dv(1)
  call result(); call pd(dv(1))
  call rstep('(f10.2)')
  read(uin, cur, iostat=ios) dv(1)
  call result(); call pd(dv(1))
  call endread()

  call newcase('read_real4_items')
  call records('  0.1   123456  1.5E-3')
  call rstep('(f5.1,f9.3,e8.1)')
  read(uin, cur, iostat=ios) fv(1:3)
  call result(); call pf(fv(1)); call pf(fv(2)); call pf(fv(3))
  call endread()

  call readcase('read_short_record', '(2F10.2)', 'd', 2, '      12.5')
  call readcase('read_positioning', '(t5,i2,tl4,i2,tr2,i2,2x,i1)', 'i', 4, '12345678901234567890')
  call readcase('read_slash', '(i2/i2)', 'i', 2, '11xx', '22', '33', 'skip')
  call readcase('read_double_slash', '(i2//i2)', 'i', 2, '11', 'skip', '33')

  call newcase('read_scale_factor')
  call records('    12.5    3.E1', '  123456', '  1234')
  call rstep('(2p,f8.0,f8.0)')
  read(uin, cur, iostat=ios) dv(1:2)
  call result(); call pds(dv(1:2))
  call rstep('(2p,f8.2)')
  read(uin, cur, iostat=ios) dv(1)
  call result(); call pd(dv(1))
  call rstep('(-1p,f6.2)')
  read(uin, cur, iostat=ios) dv(1)
  call result(); call pd(dv(1))
  call endread()

  call readcase('read_i_letters', '(i5)', 'i', 1, '  abc')
  call readcase('read_i_decimal_point', '(2i4,i5)', 'i', 3, '   1   2  1.5')
  call readcase('read_f_two_points', '(f8.2)', 'd', 1, '  1.2.3')
  call readcase('read_eof_first_item', '(i5)', 'i', 1)
  call readcase('read_eof_after_three', '(3i4)', 'i', 5, '   1   2   3')

  call newcase('read_a_widths')
  call records('abcdefghijklmnop', 'xy')
  call rstep('(a3,a10)')
  read(uin, cur, iostat=ios) cv(1:2)
  call result(); call pc(cv(1)); call pc(cv(2))
  call rstep('(a)')
  read(uin, cur, iostat=ios) cv(1)
  call result(); call pc(cv(1))
  call endread()

  call readcase('read_comma_ends_field', '(3i5)', 'i', 3, '1,2,  3')
  call readcase('read_nested_reversion', '(i3,2(i2,i1))', 'i', 9, '  1 2345678', '1122334455')

  call newcase('read_internal')
  call sstep('(a4,i5,f6.1)', 'text   42  12.5')
  line = 'text   42  12.5'
  read(line, cur, iostat=ios) cv(1)(1:4), iv(1), dv(1)
  call result(); call pc(cv(1)(1:4)); call pi(iv(1)); call pd(dv(1))
  write(*,'(a)') 'end'

  call newcase('read_internal_past_end')
  call sstep('(i2/i2)', '12')
  line = '12'
  read(line, cur, iostat=ios) iv(1:2)
  call result(); call pis(iv(1:2))
  write(*,'(a)') 'end'

  ! ---------------- list-directed reads ----------------
  call readcase('list_blanks_and_comma', '*', 'i', 3, '1 2, 3')
  call readcase('list_repeat', '*', 'd', 2, '2*5.0')
  call readcase('list_repeat_mixed', '*', 'i', 4, '3*7 8')
  call readcase('list_empty_value', '*', 'i', 3, '1,,3')
  call readcase('list_leading_comma', '*', 'i', 2, ',5')
  call readcase('list_repeat_null', '*', 'i', 3, '1 2*')
  call readcase('list_slash', '*', 'i', 4, '1 2 /')

  call newcase('list_three_records')
  call records('1 2', '3', '4 5 6', '7')
  call rstep('*')
  read(uin, *, iostat=ios) iv(1:5)
  call result(); call pis(iv(1:5))
  call rstep('(i2)')
  read(uin, cur, iostat=ios) iv(1)
  call result(); call pi(iv(1))
  call endread()

  call readcase('list_comma_at_record_end', '*', 'i', 3, '1,2,', '3')
  call readcase('list_non_numeric', '*', 'i', 3, '1 x 3')
  call readcase('list_integer_rejects_point', '*', 'i', 1, '1.5')
  call readcase('list_reals', '*', 'd', 6, '1.5 -2 3e2 .5 1.5d1 1.5+2')

  call newcase('list_characters')
  call records('''ab c'' xyz "q""r"')
  call rstep('*')
  read(uin, *, iostat=ios) cv(1:3)
  call result(); call pc(cv(1)); call pc(cv(2)); call pc(cv(3))
  call endread()

  call readcase('list_eof_inside', '*', 'i', 3, '1 2')

  call newcase('list_internal')
  call sstep('*', '  4.5  6 ')
  line = '  4.5  6 '
  read(line, *, iostat=ios) dv(1), iv(1)
  call result(); call pd(dv(1)); call pi(iv(1))
  write(*,'(a)') 'end'

  ! ---------------- formatted writes ----------------
  call icase('write_i5', '(i5)', -12)
  call icase('write_i3_overflow', '(i3)', 12345)
  call icase('write_i2_negative_overflow', '(i2)', -12)
  call newcase('write_i_min_digits'); call wstep('(i5.3,i5.0,i3)'); call pi(7); call pi(0); call pi(0)
  write(uout, cur, iostat=ios) 7, 0, 0; call endwrite()

  call realcase('write_f8_3', '(f8.3)', 1234.5678_dp)
  call realcase('write_f6_2_overflow', '(f6.2)', 1234.5_dp)
  call realcase('write_f6_3_negative_zero', '(f6.3)', -0.0004_dp)
  call realcase('write_f5_2_tie_down', '(f5.2)', 0.125_dp)
  call realcase('write_f5_2_tie_up', '(f5.2)', 0.375_dp)
  call realcase('write_e12_4', '(e12.4)', 1234.5_dp)
  call realcase('write_f4_2_no_zero', '(f4.2)', 0.5_dp)
  call realcase('write_f3_2_no_zero', '(f3.2)', 0.5_dp)
  call realcase('write_f4_2_negative', '(f4.2)', -0.5_dp)
  call realcase('write_f3_2_negative', '(f3.2)', -0.5_dp)
  call realcase('write_f6_3_minus_zero', '(f6.3)', -0.0_dp)
  call realcase('write_f8_0_tie', '(f8.0)', 2.5_dp)
  call realcase('write_f8_0_tie_odd', '(f8.0)', 3.5_dp)
  call realcase('write_f12_2_overflow', '(f12.2)', 1.0e10_dp)
  call realcase('write_f10_4_small', '(f10.4)', 0.00012345_dp)
  call realcase('write_e10_3_zero', '(e10.3)', 0.0_dp)
  call realcase('write_e10_4', '(e10.4)', 1234.5_dp)
  call realcase('write_e9_4', '(e9.4)', 1234.5_dp)
  call realcase('write_e12_4_negative', '(e12.4)', -0.0012345_dp)
  call dcase('write_e12_4_three_digit_exponent', '(e12.4)', -1.5e-100_dp)
  call realcase('write_e12_4e3', '(e12.4e3)', 1.5e5_dp)
  call realcase('write_d12_4', '(d12.4)', 1234.5_dp)
  call realcase('write_1p_e12_4', '(1p,e12.4)', 1234.5_dp)
  call realcase('write_2p_e12_4', '(2p,e12.4)', 1234.5_dp)
  call realcase('write_m1p_e12_4', '(-1p,e12.4)', 1234.5_dp)
  call realcase('write_2p_f8_3', '(2p,f8.3)', 1.25_dp)
  call realcase('write_m2p_f8_1', '(-2p,f8.1)', 1234.5_dp)
  call realcase('write_m2p_f8_1_tie', '(-2p,f8.1)', 1235.0_dp)
  call realcase('write_g12_4_one', '(g12.4)', 1.0_dp)
  call realcase('write_g12_4_mid', '(g12.4)', 1234.5_dp)
  call realcase('write_g12_4_large', '(g12.4)', 12345.0_dp)
  call realcase('write_g12_4_small', '(g12.4)', 0.01_dp)
  call realcase('write_g12_4_tenth', '(g12.4)', 0.1_dp)
  call realcase('write_g12_4_zero', '(g12.4)', 0.0_dp)
  call realcase('write_g12_4_round_up', '(g12.4)', 9999.6_dp)
  call realcase('write_g12_4_just_below_tenth', '(g12.4)', 0.099996_dp)
  call realcase('write_1p_g12_4_large', '(1p,g12.4)', 12345.0_dp)
  call realcase('write_f8_3_infinity', '(f8.3)', ieee_value(1.0_dp, ieee_positive_inf))
  call realcase('write_f5_1_minus_infinity', '(f5.1)', ieee_value(1.0_dp, ieee_negative_inf))

  call ccase('write_a5', '(a5)', 'ab')
  call ccase('write_a2', '(a2)', 'abcd')
  call newcase('write_a_no_width'); call wstep('(a,a)'); call pc('ab '); call pc('c')
  write(uout, cur, iostat=ios) 'ab ', 'c'; call endwrite()

  call newcase('write_group_slash'); call wstep('(i2,2(1x,i3/),a)')
  call pi(1); call pi(2); call pi(3); call pc('end')
  write(uout, cur, iostat=ios) 1, 2, 3, 'end'; call endwrite()
  call newcase('write_reversion'); call wstep('(2i4)')
  call pi(1); call pi(2); call pi(3); call pi(4); call pi(5)
  write(uout, cur, iostat=ios) 1, 2, 3, 4, 5; call endwrite()
  call newcase('write_reversion_to_group'); call wstep('(a,2(i3))')
  call pc('h'); call pi(1); call pi(2); call pi(3); call pi(4)
  write(uout, cur, iostat=ios) 'h', 1, 2, 3, 4; call endwrite()
  call newcase('write_reversion_real4'); call wstep('(3f6.2)')
  call pf(0.125); call pf(1.1); call pf(-2.5); call pf(1234.5678)
  write(uout, cur, iostat=ios) 0.125, 1.1, -2.5, 1234.5678; call endwrite()
  call newcase('write_trailing_slash'); call wstep('(i3/)'); call pi(5)
  write(uout, cur, iostat=ios) 5; call endwrite()
  call newcase('write_tabs'); call wstep('(t10,i2,t2,i2)'); call pi(12); call pi(34)
  write(uout, cur, iostat=ios) 12, 34; call endwrite()
  call newcase('write_tl_overwrites'); call wstep('(i2,tl1,i2)'); call pi(12); call pi(34)
  write(uout, cur, iostat=ios) 12, 34; call endwrite()
  call newcase('write_x_tr'); call wstep('(3x,a,tr2,a)'); call pc('p'); call pc('q')
  write(uout, cur, iostat=ios) 'p', 'q'; call endwrite()
  call newcase('write_trailing_x'); call wstep('(''x'',i3,5x)'); call pi(3)
  write(uout, cur, iostat=ios) 3; call endwrite()
  call newcase('write_literals'); call wstep('("a''b",''c''''d'',"e""f")')
  write(uout, cur, iostat=ios); call endwrite()
  call newcase('write_literal_after_last_item'); call wstep('(i3,'' units'',i3,'' more'')'); call pi(1)
  write(uout, cur, iostat=ios) 1; call endwrite()
  call newcase('write_colon'); call wstep('(i3,:,'' after'')'); call pi(1)
  write(uout, cur, iostat=ios) 1; call endwrite()
  call newcase('write_hollerith'); call wstep('(5hhello,i2)'); call pi(7)
  write(uout, cur, iostat=ios) 7; call endwrite()
  call newcase('write_blanks_in_format'); call wstep('( 2 I 3 , F 6 . 2 )')
  call pi(1); call pi(2); call pd(3.5_dp)
  write(uout, cur, iostat=ios) 1, 2, 3.5_dp; call endwrite()

  call newcase('write_internal_message')
  cur = '(a,i5)'
  write(*,'(3a)') 'swrite 200 "', trim(cur), '"'
  call pc('text'); call pi(42)
  write(msg, cur, iostat=ios) 'text', 42
  call result()
  write(*,'(3a)') 'out "', msg, '"'
  write(*,'(a)') 'end'

  call newcase('write_internal_real')
  cur = '(f8.3,a)'
  write(*,'(3a)') 'swrite 20 "', trim(cur), '"'
  x = 3.14159_dp
  call pd(x); call pc('x')
  write(short, cur, iostat=ios) x, 'x'
  call result()
  write(*,'(3a)') 'out "', short, '"'
  write(*,'(a)') 'end'

  y = 0.0
  if (y /= 0.0) print *, y

contains

  ! The same real written as REAL*4 and as REAL*8.
  subroutine realcase(name, fmt, v)
    character(len=*), intent(in) :: name, fmt
    real(dp), intent(in) :: v
    real :: s
    s = real(v)
    call newcase(name // '_r4'); call wstep(fmt); call pf(s)
    write(uout, cur, iostat=ios) s; call endwrite()
    call dcase(name // '_r8', fmt, v)
  end subroutine

  subroutine icase(name, fmt, v)
    character(len=*), intent(in) :: name, fmt
    integer, intent(in) :: v
    call newcase(name); call wstep(fmt); call pi(v)
    write(uout, cur, iostat=ios) v; call endwrite()
  end subroutine

  subroutine ccase(name, fmt, v)
    character(len=*), intent(in) :: name, fmt, v
    call newcase(name); call wstep(fmt); call pc(v)
    write(uout, cur, iostat=ios) v; call endwrite()
  end subroutine

  subroutine dcase(name, fmt, v)
    character(len=*), intent(in) :: name, fmt
    real(dp), intent(in) :: v
    call newcase(name); call wstep(fmt); call pd(v)
    write(uout, cur, iostat=ios) v; call endwrite()
  end subroutine
end program oracle
